// Measures the engine library Quarn.so against a local Kamailio and SIPp, loaded through the phone's
// own loader, and prints medians over repeated runs:
//   - registration time (dll_registerAccount to status 200),
//   - call set-up time (dll_makeCall to state 5, against an answering peer),
//   - the process's CPU use and memory while registered and idle,
//   - its CPU use during a G.711 call.
// Usage: quarn_engine_bench [runs]   (default 5)
#include "EngineHarness.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace EngineHarness;

namespace {

const QString User = QStringLiteral("bench");
const QString Password = QStringLiteral("bench4speed");

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// CPU time of the whole process (every thread, the engine's included), in milliseconds.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Resident memory of the process, in KiB.
double residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// CPU use in percent of one core over `ms` of waiting (events processed meanwhile).
double cpuPercentOver(int ms)
{
    const double before = cpuMilliseconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(ms);
    return 100.0 * (cpuMilliseconds() - before) / double(wall.elapsed());
}

struct Bench
{
    Environment environment;
    Registrar registrar{environment.work() + QStringLiteral("/kamailio")};
    EngineLibrary engine{enginePath()};
    Recorder& recorder = Recorder::instance();

    bool start()
    {
        if (!environment.startSound() || !registrar.start({{User, Password}}) || !engine.load())
            return false;
        engine.setRegStateCallback(&recordRegState);
        engine.setCallStateCallback(&recordCallState);
        engine.setCallIncomingCallback(&recordCallIncoming);
        engine.setDtmfDigitCallback(&recordDtmfDigit);
        engine.setCallHoldConfirmCallback(&recordCallHoldConfirm);
        return true;
    }

    // Starts the engine and registers; the time to status 200 in ms, or -1.
    double registerOnce(int& accountId)
    {
        recorder.clear();
        engine.init(4, 0);
        engine.setCodecPriority(QStringLiteral("PCMU/8000/1"), 255);
        engine.setCodecPriority(QStringLiteral("PCMA/8000/1"), 254);
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(User).arg(registrar.port());
        QElapsedTimer timer;
        timer.start();
        accountId = engine.registerAccount(uri, uri, QStringLiteral("*"), User, Password, QString(), 1, 300, 0, 30, 1);
        if (!recorder.waitForRegistration(200, 10000))
            return -1;
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // Places a call to an answering peer; the time to state 5 in ms, or -1. With `talkMs`, the CPU
    // use during that much of the call goes to `callCpu`.
    double callOnce(int accountId, int talkMs, double* callCpu)
    {
        RtpSink sink;
        SippPeer peer(environment.work() + QStringLiteral("/sipp"));
        if (!peer.startServer(QStringLiteral("uas-answer.xml"),
                              {QStringLiteral("rtpport=%1").arg(sink.port()), QStringLiteral("codec=0"),
                               QStringLiteral("codecname=PCMU")}))
            return -1;
        recorder.clear();
        QElapsedTimer timer;
        timer.start();
        const int callId = engine.makeCall(accountId, QStringLiteral("sip:echo@127.0.0.1:%1").arg(peer.port()));
        if (callId < 0 || !recorder.waitForState(callId, 5, 10000))
            return -1;
        const double setup = double(timer.nsecsElapsed()) / 1e6;
        if (callCpu) {
            recorder.waitFor([&] { return sink.packetsOfType(0) > 5; }, 3000);
            *callCpu = cpuPercentOver(talkMs);
        }
        engine.releaseCall(callId);
        recorder.waitForState(callId, 6, 5000);
        peer.waitForExit(5000);
        return setup;
    }
};

void printRow(const char* what, const std::vector<double>& values, const char* unit)
{
    std::printf("  %-44s %10.1f %s   (%zu runs", what, median(values), unit, values.size());
    if (!values.empty())
        std::printf(", %.1f to %.1f", *std::min_element(values.begin(), values.end()),
                    *std::max_element(values.begin(), values.end()));
    std::printf(")\n");
}

} // namespace

int main(int argc, char** argv)
{
    enterPrivateNetwork(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;

    Bench bench;
    if (!bench.start()) {
        std::fprintf(stderr, "cannot start the sound server, Kamailio or the engine library\n");
        return 1;
    }
    const double baseline = residentKiB();

    std::vector<double> registration, setup, idleCpu, idleMemory, callCpu;
    for (int run = 0; run < runs; ++run) {
        int accountId = -1;
        const double registered = bench.registerOnce(accountId);
        if (registered >= 0)
            registration.push_back(registered);

        QTest::qWait(500);  // let start-up work settle before measuring idle use
        idleCpu.push_back(cpuPercentOver(2000));
        idleMemory.push_back(residentKiB());

        const double connected = bench.callOnce(accountId, 0, nullptr);
        if (connected >= 0)
            setup.push_back(connected);
        double cpu = 0;
        if (bench.callOnce(accountId, 2000, &cpu) >= 0)
            callCpu.push_back(cpu);

        bench.engine.shutdown();
    }

    std::vector<double> idleGrowth;
    for (double rss : idleMemory)
        idleGrowth.push_back(rss - baseline);

    QLibrary library(enginePath());
    auto version = reinterpret_cast<const char* (*)()>(library.resolve("dll_version"));
    std::printf("Quarn engine benchmark (%s)\n", version ? version() : "library without dll_version");
    std::printf("  %d runs against Kamailio and SIPp on loopback%s; medians (lowest to highest)\n", runs,
                privateNetwork() ? " in a private network namespace" : "");
    printRow("registration (register to status 200)", registration, "ms");
    printRow("call set-up (makeCall to state 5)", setup, "ms");
    printRow("idle CPU while registered", idleCpu, "% of one core");
    printRow("resident memory while registered", idleMemory, "KiB");
    printRow("memory added by the running engine", idleGrowth, "KiB");
    printRow("CPU during a G.711 call", callCpu, "% of one core");
    const bool complete = int(registration.size()) == runs && int(setup.size()) == runs &&
                          int(callCpu.size()) == runs;
    if (!complete)
        std::printf("  some runs failed: see the counts above\n");
    return complete ? 0 : 1;
}
