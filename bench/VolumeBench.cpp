// How long the window waits on the sound server for one volume operation: with a PulseAudio that
// answers, with no server, and with a server that never answers (the budget of about 100 ms).
// Usage: quarn_volume_bench [runs]
#include "PulseAudioServer.h"
#include "audio/CVolumeOutWave.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void report(const char* what, int runs, const std::function<void()>& operation)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        operation();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-44s median %8.2f ms   max %8.2f ms   (%d runs)\n", what, ms[ms.size() / 2], ms.back(),
                runs);
}

void measure(const char* setting, int runs)
{
    std::printf("%s\n", setting);
    CVolumeOutWave speaker;
    report("set the speaker volume (slider moving)", runs, [&] { speaker.setCurrentVolume(30000); });
    report("read the speaker volume (mute)", runs, [&] { speaker.currentVolume(); });
    report("new connection and availability check", std::max(1, runs / 10),
           [] { CVolumeOutWave().isAvailable(); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    PulseAudioServer server;

    if (!PulseAudioServer::installed() || !server.start()) {
        std::fprintf(stderr, "PulseAudio could not be started\n");
        return 1;
    }
    measure("PulseAudio with a null sink and source:", runs);
    server.stop();
    measure("no sound server:", runs);

    QDir().mkpath(server.runtimeDir() + QStringLiteral("/pulse"));
    QLocalServer silent;
    silent.listen(server.runtimeDir() + QStringLiteral("/pulse/native"));
    measure("a server that never answers (budget 100 ms):", std::max(1, runs / 20));
    return 0;
}
