// What encryption costs the engine: registration, call set-up and in-call CPU with SIP over TLS and
// SRTP against the same in clear (UDP, RTP). The engine runs in this process, driven through its C
// interface, against Kamailio (with its TLS module and a CA made for the run) and a SIPp echo line
// (-rtp_echo: clear, or SRTP under the caller's own key). Prints a Markdown table of medians.
//
//   quarn_encryption_bench [--calls N] [--seconds S]    (as root: a private network namespace)
#include "EngineHarness.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace EngineHarness;

namespace {

const QString User = QStringLiteral("alice");
const QString Password = QStringLiteral("bench-secret");

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU time of the whole process (every engine thread), in ms.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct Figures
{
    double registerMs = -1;
    double setupMs = -1;
    double callCpuPercent = -1;
    int calls = 0;
};

// One configuration: registers, places `calls` calls to the echo line (set-up: dialling to state 5),
// then measures the CPU of one call held for `seconds`.
Figures measure(EngineLibrary& engine, Registrar& registrar, Environment& environment,
                const TestCertificates& certificates, bool encrypted, int calls, int seconds)
{
    Figures figures;
    Recorder& recorder = Recorder::instance();
    recorder.clear();
    engine.setTrustedCaFile(certificates.ca());
    engine.init(4, 0);
    if (encrypted) {
        engine.newSetSIPEncryptionConfiguration(1, 456, 123, 789);
        engine.setNewRTPEncryptionConfiguration(1, 456, 123, 789, 1, 22, 33, 11);
    } else {
        engine.setSIPEncryptionConfiguration2(0, QByteArray(""));
        engine.setRTPEncryptionConfiguration(0, 0, 0, 0, 0, 0, 0);
    }
    const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(User).arg(registrar.port());
    // In clear straight to the registrar's address; encrypted to the proxy by the name its
    // certificate bears. That name is looked up first: in the private network the resolver's DNS
    // query cannot leave, and some 3 s pass before it reads the hosts file.
    const QString proxy = encrypted ? QStringLiteral("sip:localhost:%1").arg(registrar.tlsPort()) : QString();
    QElapsedTimer clock;
    clock.start();
    const int account =
        engine.registerAccount(uri, uri, QStringLiteral("*"), User, Password, proxy, 1, 300, 0, 30, 1);
    if (!recorder.waitForRegistration(200, 10000))
        return figures;
    figures.registerMs = double(clock.nsecsElapsed()) / 1e6;

    std::vector<double> setups;
    for (int n = 0; n <= calls; ++n) {
        // A SIPp echo line takes one call.
        SippPeer echo(environment.work() +
                      (encrypted ? QStringLiteral("/srtp-echo") : QStringLiteral("/echo")));
        if (!echo.startServer(encrypted ? QStringLiteral("uas-srtp-echo.xml")
                                        : QStringLiteral("uas-echo.xml"),
                              {}, {QStringLiteral("-rtp_echo")}))
            break;
        const QString target = QStringLiteral("sip:100@127.0.0.1:%1").arg(echo.port());
        clock.restart();
        const int call = engine.makeCall(account, target);
        if (call <= 0 || !recorder.waitForState(call, QUARN_CALL_CONNECTED, 10000))
            break;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (n == calls) {
            // The last call is held for the CPU figure.
            const double cpuBefore = processCpuMs();
            QElapsedTimer held;
            held.start();
            recorder.waitFor([] { return false; }, seconds * 1000);
            figures.callCpuPercent = (processCpuMs() - cpuBefore) * 100.0 / double(held.elapsed());
        } else if (n > 0) {
            setups.push_back(ms); // the first call warms the media path up
        }
        engine.releaseCall(call);
        recorder.waitForState(call, QUARN_CALL_ENDED, 5000);
        ++figures.calls;
    }
    figures.setupMs = median(setups);
    engine.shutdown();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    EngineHarness::enterPrivateNetwork(argc, argv);
    QCoreApplication app(argc, argv);
    int calls = 10;
    int seconds = 10;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--calls"))
            calls = std::max(1, arguments[i + 1].toInt());
        else if (arguments[i] == QLatin1String("--seconds"))
            seconds = std::max(1, arguments[i + 1].toInt());
    }
    if (!privateNetwork()) {
        std::fprintf(stderr, "needs root: a network namespace of its own\n");
        return 2;
    }

    Environment environment;
    TestCertificates certificates;
    if (!certificates.make(environment.work() + QStringLiteral("/certificates")) ||
        !environment.startSound()) {
        std::fprintf(stderr, "certificates or sound server did not start\n");
        return 1;
    }
    Registrar registrar(environment.work() + QStringLiteral("/kamailio"));
    registrar.enableTls(certificates.certificate(QStringLiteral("localhost")),
                        certificates.key(QStringLiteral("localhost")));
    if (!registrar.start({{User, Password}})) {
        std::fprintf(stderr, "Kamailio did not start\n");
        return 1;
    }
    EngineLibrary engine(enginePath());
    if (!engine.load())
        return 1;
    engine.setRegStateCallback(&recordRegState);
    engine.setCallStateCallback(&recordCallState);
    engine.setCallIncomingCallback(&recordCallIncoming);

    const Figures clear = measure(engine, registrar, environment, certificates, false, calls, seconds);
    const Figures secure = measure(engine, registrar, environment, certificates, true, calls, seconds);

    QTextStream out(stdout);
    const auto cell = [](double value) {
        return value < 0 ? QStringLiteral("failed") : QString::number(value, 'f', 1);
    };
    out << "| measure (median of " << calls
        << " calls, one warm-up first) | UDP, RTP | TLS, SRTP | ratio |\n";
    out << "|---|---|---|---|\n";
    const auto row = [&](const char* name, double a, double b) {
        out << "| " << name << " | " << cell(a) << " | " << cell(b) << " | "
            << (a > 0 && b > 0 ? QString::number(b / a, 'f', 2) : QStringLiteral("-")) << " |\n";
    };
    row("register -> 200 OK (ms; encrypted: with the proxy's name lookup)", clear.registerMs,
        secure.registerMs);
    row("dial -> connected, state 5 (ms)", clear.setupMs, secure.setupMs);
    row(qPrintable(QStringLiteral("in-call CPU over %1 s, whole process (%)").arg(seconds)),
        clear.callCpuPercent, secure.callCpuPercent);
    out << "\ncalls completed: " << clear.calls << " clear, " << secure.calls << " encrypted\n";
    registrar.stop();
    return clear.calls > calls && secure.calls > calls ? 0 : 1;
}
