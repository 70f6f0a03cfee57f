// Measures the engine library Quarn.so side by side with two general-purpose SIP clients, linphonec
// (liblinphone's console client) and baresip, on the same Kamailio registrar and the same SIPp
// answering peer, in the same run. Each client runs in a process of its own. Times are taken on the
// wire (a capture of the loopback interface), CPU and memory from procfs:
//   - cold start: process start to the registrar's 200 OK for REGISTER;
//   - warm calls: dial command to INVITE out, to ACK out, to the first RTP packet of audio out (not
//     the STUN requests liblinphone sends to the media port first);
//   - incoming calls: INVITE in to 180 Ringing out;
//   - idle CPU and wake-ups (context switches of every thread) while registered, over a plain sleep;
//   - CPU and wake-ups during a PCMU call, the client's and the sound server's;
//   - resident memory growth per call over many calls, read 35 s after the last one.
//   - where a cold start's time goes: the moments the client writes ("at <what> <ns>", see
//     quarn_bench_host) and its first REGISTER on the wire.
// Usage: quarn_engine_bench [--calls N] [--cold N] [--only NAME] [--cold-only] [--engine PATH]
//   (run as root: private network). --cold-only stops after the cold starts; --engine measures
//   another build of the library (a Release one, say) in place of this build's.
#include "BaresipClient.h"
#include "EngineHarness.h"
#include "LinphonecClient.h"
#include "QuarnClient.h"
#include "WireCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace EngineHarness;

namespace {

const QString User = QStringLiteral("bench");
const QString Password = QStringLiteral("bench4speed");
// procfs counts CPU time in hundredths of a second: 20 s resolve 0.05 % of a core.
constexpr int IdleSeconds = 20;
constexpr int CallSeconds = 10;
constexpr int SettleSeconds = 35;

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// CPU time of a process (all its threads) in seconds, from procfs.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command name (which may hold spaces) start after its closing bracket.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// Context switches so far of every thread of the process: each one is a wake-up.
double wakeUps(qint64 pid)
{
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    double count = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                count += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
        }
    }
    return count;
}

double residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

// Waits without processing anything: the benchmark's own process stays asleep.
void sleepSeconds(int seconds)
{
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// An RTP packet (version 2) of the payload type the peer answered with (PCMU).
bool audioRtp(const WireCapture::Datagram& d)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(d.payload.data());
    return d.payload.size() > 12 && (bytes[0] & 0xc0) == 0x80 && (bytes[1] & 0x7f) == 0;
}

// Incoming calls rung through the registrar for the ringing time.
constexpr int IncomingCalls = 5;

struct Results
{
    std::vector<double> coldStart, toInvite, toAck, toRtp, toRinging;
    // Milliseconds from the process start to each moment of a cold start, in the order first seen.
    std::vector<std::pair<QString, std::vector<double>>> coldMoments;
    std::vector<double> afterLoad; // library loaded -> 200 OK in, ms
    double idleCpu = -1, callCpu = -1, soundServerCpu = -1, rssPerCall = -1;
    double idleWakeUps = -1, callWakeUps = -1, soundServerWakeUps = -1; // per second
    int failedCalls = 0;
};

class Bench
{
public:
    Bench(int calls, int coldRuns, bool coldOnly) : m_calls(calls), m_coldRuns(coldRuns), m_coldOnly(coldOnly)
    {
    }

    QString start()
    {
        if (!m_capture.start())
            return QStringLiteral("cannot capture on loopback (run as root)");
        if (!m_environment.startSound())
            return QStringLiteral("PulseAudio did not start");
        if (!m_registrar.start({{User, Password}}))
            return QStringLiteral("Kamailio did not start: ") + m_registrar.log();
        // One answering peer for every call of the run: rings, answers at once, waits for the BYE.
        m_sinkPort = freePort();
        m_sink.bind(QHostAddress::LocalHost, m_sinkPort);
        m_peerPort = freePort();
        m_peer.setStandardOutputFile(QProcess::nullDevice());
        m_peer.setStandardErrorFile(m_environment.work() + QStringLiteral("/sipp.errors"));
        m_peer.start(QStringLiteral("sipp"),
                     {QStringLiteral("-sf"), fixturesDir() + QStringLiteral("/sipp/uas-answer.xml"),
                      QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-ci"),
                      QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_peerPort),
                      QStringLiteral("-nostdin"), QStringLiteral("-key"), QStringLiteral("rtpport"),
                      QString::number(m_sinkPort), QStringLiteral("-key"), QStringLiteral("codec"),
                      QStringLiteral("0"), QStringLiteral("-key"), QStringLiteral("codecname"),
                      QStringLiteral("PCMU")});
        if (!m_peer.waitForStarted(5000))
            return QStringLiteral("SIPp did not start");
        QTest::qWait(300);
        return {};
    }

    void stop()
    {
        m_peer.terminate();
        m_peer.waitForFinished(3000);
        m_registrar.stop();
        m_environment.stopSound();
        m_capture.stop();
    }

    Results measure(const std::function<std::unique_ptr<SipClient>()>& make)
    {
        Results results;
        SipClient::Setup setup;
        setup.registrarPort = m_registrar.port();
        setup.user = User;
        setup.password = Password;
        std::unique_ptr<SipClient> client;
        for (int run = 0; run < m_coldRuns; ++run) {
            client = make();
            setup.workDir = m_environment.work() + QStringLiteral("/%1-%2").arg(client->name()).arg(run);
            setup.sipPort = freePort(true);
            setup.rtpPort = 20000 + 40 * run;
            const qint64 started = WireCapture::nowNs();
            if (!client->start(setup))
                return results;
            const std::uint16_t sipPort = quint16(setup.sipPort);
            const std::uint16_t registrar = quint16(setup.registrarPort);
            const std::int64_t ok = m_capture.firstAfter(
                started,
                [&](const WireCapture::Datagram& d) {
                    return d.sourcePort == registrar && d.destinationPort == sipPort &&
                           startsWith(d.payload, "SIP/2.0 200") && contains(d.payload, "REGISTER");
                },
                15000);
            if (ok > 0) {
                results.coldStart.push_back(double(ok - started) / 1e6);
                const std::int64_t firstRegister = m_capture.firstAfter(
                    started,
                    [&](const WireCapture::Datagram& d) {
                        return d.sourcePort == sipPort && startsWith(d.payload, "REGISTER ");
                    },
                    0);
                const auto written = readMoments(setup.workDir + QStringLiteral("/errors.txt"));
                for (const auto& [what, at] : written)
                    addMoment(results, what, at, started);
                addMoment(results, QStringLiteral("first REGISTER out"), firstRegister, started);
                addMoment(results, QStringLiteral("200 OK in"), ok, started);
                // The phone loads the library while its sign-in window is up: after signing in it
                // waits only for the rest.
                const auto loaded = std::find_if(written.begin(), written.end(),
                                                 [](const auto& moment) { return moment.first == "loaded"; });
                if (loaded != written.end())
                    results.afterLoad.push_back(double(ok - loaded->second) / 1e6);
            }
            if (run + 1 < m_coldRuns || m_coldOnly)
                client->stop();
        }
        if (m_coldOnly || !client || !client->running())
            return results;
        const std::uint16_t sipPort = quint16(setup.sipPort);

        // Idle, registered: the client's CPU over a plain sleep.
        sleepSeconds(2);
        const double idleBefore = cpuSeconds(client->pid());
        const double idleWokenBefore = wakeUps(client->pid());
        sleepSeconds(IdleSeconds);
        results.idleCpu = 100.0 * (cpuSeconds(client->pid()) - idleBefore) / IdleSeconds;
        results.idleWakeUps = (wakeUps(client->pid()) - idleWokenBefore) / IdleSeconds;

        results.toRinging = ringTimes(sipPort);

        const QString peerUri = QStringLiteral("sip:echo@127.0.0.1:%1").arg(m_peerPort);
        const auto callOnce = [&](int holdMs, Results* timed) {
            const std::int64_t dialled = WireCapture::nowNs();
            client->dial(peerUri);
            const auto fromClient = [&](const char* method) {
                return [&, method](const WireCapture::Datagram& d) {
                    return d.sourcePort == sipPort && startsWith(d.payload, method);
                };
            };
            const std::int64_t invite = m_capture.firstAfter(dialled, fromClient("INVITE "), 3000);
            const std::int64_t ack =
                invite < 0 ? -1 : m_capture.firstAfter(dialled, fromClient("ACK "), 3000);
            const std::int64_t rtp = ack < 0 ? -1
                                             : m_capture.firstAfter(
                                                   dialled,
                                                   [&](const WireCapture::Datagram& d) {
                                                       return d.destinationPort == m_sinkPort && audioRtp(d);
                                                   },
                                                   3000);
            if (timed) {
                if (invite > 0 && ack > 0 && rtp > 0) {
                    timed->toInvite.push_back(double(invite - dialled) / 1e6);
                    timed->toAck.push_back(double(ack - dialled) / 1e6);
                    timed->toRtp.push_back(double(rtp - dialled) / 1e6);
                } else {
                    ++timed->failedCalls;
                }
            }
            if (holdMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            const std::int64_t hangUp = WireCapture::nowNs();
            client->hangUp();
            // Ended once the peer answered the BYE.
            m_capture.firstAfter(
                hangUp,
                [&](const WireCapture::Datagram& d) {
                    return d.sourcePort == m_peerPort && startsWith(d.payload, "SIP/2.0 200") &&
                           contains(d.payload, "BYE");
                },
                3000);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        };

        // Warm: one call first, not counted, so that every later call finds everything loaded.
        callOnce(200, nullptr);
        const double rssBefore = residentKiB(client->pid());
        for (int call = 0; call < m_calls; ++call)
            callOnce(150, &results);
        // Memory is read once the SIP stack's transaction timers (32 s) have run out.
        sleepSeconds(SettleSeconds);
        results.rssPerCall = (residentKiB(client->pid()) - rssBefore) / m_calls;

        // A call held for a while: the client's CPU and the sound server's.
        const std::int64_t dialled = WireCapture::nowNs();
        client->dial(peerUri);
        m_capture.firstAfter(
            dialled, [&](const WireCapture::Datagram& d) { return d.destinationPort == m_sinkPort; }, 5000);
        sleepSeconds(1);
        const qint64 pulse = m_environment.soundServerPid();
        const double clientBefore = cpuSeconds(client->pid());
        const double pulseBefore = cpuSeconds(pulse);
        const double clientWokenBefore = wakeUps(client->pid());
        const double pulseWokenBefore = wakeUps(pulse);
        sleepSeconds(CallSeconds);
        results.callCpu = 100.0 * (cpuSeconds(client->pid()) - clientBefore) / CallSeconds;
        results.soundServerCpu = 100.0 * (cpuSeconds(pulse) - pulseBefore) / CallSeconds;
        results.callWakeUps = (wakeUps(client->pid()) - clientWokenBefore) / CallSeconds;
        results.soundServerWakeUps = (wakeUps(pulse) - pulseWokenBefore) / CallSeconds;
        client->hangUp();
        sleepSeconds(1);
        client->stop();
        return results;
    }

private:
    static void addMoment(Results& results, const QString& what, std::int64_t at, std::int64_t started)
    {
        if (at <= 0)
            return;
        auto found = std::find_if(results.coldMoments.begin(), results.coldMoments.end(),
                                  [&](const auto& moment) { return moment.first == what; });
        if (found == results.coldMoments.end())
            found = results.coldMoments.insert(results.coldMoments.end(), {what, {}});
        found->second.push_back(double(at - started) / 1e6);
    }

    // The moments a client wrote to its standard error, "at <what> <ns>" (CLOCK_REALTIME), in order.
    static std::vector<std::pair<QString, std::int64_t>> readMoments(const QString& errors)
    {
        std::vector<std::pair<QString, std::int64_t>> moments;
        QFile file(errors);
        if (!file.open(QIODevice::ReadOnly))
            return moments;
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().trimmed().split(' ');
            if (words.size() == 3 && words[0] == "at")
                moments.emplace_back(QString::fromUtf8(words[1]), words[2].toLongLong());
        }
        return moments;
    }

    // A caller rings the client through the registrar a few times and gives up each time: the time
    // from each INVITE reaching the client's port to its 180 Ringing leaving it.
    std::vector<double> ringTimes(std::uint16_t sipPort)
    {
        const std::int64_t since = WireCapture::nowNs();
        QProcess caller;
        caller.setStandardOutputFile(QProcess::nullDevice());
        caller.setStandardErrorFile(QProcess::nullDevice());
        caller.start(QStringLiteral("sipp"),
                     {QStringLiteral("-sf"), fixturesDir() + QStringLiteral("/sipp/uac-cancel.xml"),
                      QStringLiteral("127.0.0.1:%1").arg(m_registrar.port()), QStringLiteral("-s"), User,
                      QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                      QString::number(freePort()), QStringLiteral("-m"), QString::number(IncomingCalls),
                      QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-nostdin"),
                      QStringLiteral("-key"), QStringLiteral("rtpport"), QString::number(freePort())});
        caller.waitForFinished(10000 + IncomingCalls * 3000);
        std::vector<double> times;
        const auto invites = m_capture.allAfter(since, [&](const WireCapture::Datagram& d) {
            return d.destinationPort == sipPort && startsWith(d.payload, "INVITE ");
        });
        for (const std::int64_t invite : invites) {
            const std::int64_t ringing = m_capture.firstAfter(
                invite,
                [&](const WireCapture::Datagram& d) {
                    return d.sourcePort == sipPort && startsWith(d.payload, "SIP/2.0 180");
                },
                0);
            if (ringing > 0)
                times.push_back(double(ringing - invite) / 1e6);
        }
        return times;
    }

    int m_calls;
    int m_coldRuns;
    bool m_coldOnly;
    WireCapture m_capture;
    Environment m_environment;
    Registrar m_registrar{m_environment.work() + QStringLiteral("/kamailio")};
    QProcess m_peer;
    QUdpSocket m_sink; // where the peer's answer sends our media; never read
    quint16 m_sinkPort = 0;
    quint16 m_peerPort = 0;
};

QString cell(double value, int decimals = 1)
{
    return value < 0 ? QStringLiteral("n/a") : QString::number(value, 'f', decimals);
}

QString ratio(double quarn, double other)
{
    if (quarn < 0 || other <= 0)
        return QStringLiteral("n/a");
    return QString::number(quarn / other, 'f', 2);
}

} // namespace

int main(int argc, char** argv)
{
    enterPrivateNetwork(argc, argv);
    QCoreApplication app(argc, argv);
    int calls = 100;
    int coldRuns = 3;
    QString only;
    QString engine = enginePath();
    const QStringList args = app.arguments();
    const bool coldOnly = args.contains(QLatin1String("--cold-only"));
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--calls"))
            calls = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--cold"))
            coldRuns = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--only"))
            only = args[i + 1];
        else if (args[i] == QLatin1String("--engine"))
            engine = QFileInfo(args[i + 1]).absoluteFilePath();
    }
    if (privateNetwork()) {
        // liblinphone's network monitor (linphonec uses it) calls a host whose only address is
        // 127.0.0.1 offline: the namespace's loopback gets a second address as the default source.
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.99.0.1/32"),
                           QStringLiteral("dev"), QStringLiteral("lo")});
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("route"), QStringLiteral("replace"), QStringLiteral("default"),
                           QStringLiteral("dev"), QStringLiteral("lo"), QStringLiteral("src"),
                           QStringLiteral("10.99.0.1")});
    } else {
        std::fprintf(stderr, "note: not in a private network namespace; run as root for one\n");
    }

    Bench bench(calls, coldRuns, coldOnly);
    const QString failure = bench.start();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    const QString host = QCoreApplication::applicationDirPath() + QStringLiteral("/quarn_bench_host");
    std::vector<std::pair<QString, std::function<std::unique_ptr<SipClient>()>>> clients{
        {QStringLiteral("linphonec"), [] { return std::make_unique<LinphonecClient>(); }},
        {QStringLiteral("baresip"), [] { return std::make_unique<BaresipClient>(); }},
        {QStringLiteral("Quarn.so"), [&] { return std::make_unique<QuarnClient>(host, engine); }},
    };
    std::map<QString, Results> results;
    for (auto& [name, make] : clients) {
        if (!only.isEmpty() && name != only)
            continue;
        const bool installed =
            name == QLatin1String("Quarn.so") || !QStandardPaths::findExecutable(name).isEmpty();
        if (!installed) {
            std::fprintf(stderr, "%s is not installed (bench/setup-reference-clients): skipped\n",
                         qPrintable(name));
            continue;
        }
        std::fprintf(stderr, "measuring %s ...\n", qPrintable(name));
        results[name] = bench.measure(make);
    }
    bench.stop();

    const auto get = [&](const QString& name) { return results.count(name) ? results[name] : Results{}; };
    const Results lin = get(QStringLiteral("linphonec")), bare = get(QStringLiteral("baresip")),
                  quarn = get(QStringLiteral("Quarn.so"));
    std::printf("Engine benchmark: Quarn.so beside linphonec and baresip, one registrar (Kamailio) and one\n"
                "answering peer (SIPp) on loopback%s. Medians: %d cold starts, %d warm calls each.\n\n",
                privateNetwork() ? " in a private network namespace" : "", coldRuns, coldOnly ? 0 : calls);
    std::printf("| measure | linphonec | baresip | Quarn.so | goal | Quarn/linphonec | Quarn/baresip |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    const auto row = [&](const char* what, double l, double b, double q, const char* goal, int decimals = 1) {
        std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", what, qPrintable(cell(l, decimals)),
                    qPrintable(cell(b, decimals)), qPrintable(cell(q, decimals)), goal,
                    qPrintable(ratio(q, l)), qPrintable(ratio(q, b)));
    };
    row("cold start -> REGISTER 200 OK, ms", median(lin.coldStart), median(bare.coldStart),
        median(quarn.coldStart), "<= 150");
    row("idle CPU, % of one core", lin.idleCpu, bare.idleCpu, quarn.idleCpu, "<= 0.05", 2);
    row("idle wake-ups per s (all threads)", lin.idleWakeUps, bare.idleWakeUps, quarn.idleWakeUps, "-", 2);
    row("warm dial -> INVITE out, ms", median(lin.toInvite), median(bare.toInvite), median(quarn.toInvite),
        "-");
    row("warm dial -> ACK out, ms", median(lin.toAck), median(bare.toAck), median(quarn.toAck), "<= 5");
    row("warm dial -> first RTP (audio) out, ms", median(lin.toRtp), median(bare.toRtp), median(quarn.toRtp),
        "<= 20");
    row("INVITE in -> 180 out, ms", median(lin.toRinging), median(bare.toRinging), median(quarn.toRinging),
        "<= 5");
    row("PCMU call: client CPU, % of one core", lin.callCpu, bare.callCpu, quarn.callCpu, "-", 2);
    row("PCMU call: sound server CPU, %", lin.soundServerCpu, bare.soundServerCpu, quarn.soundServerCpu, "-",
        2);
    row("PCMU call: client wake-ups per s", lin.callWakeUps, bare.callWakeUps, quarn.callWakeUps, "-", 0);
    row("PCMU call: sound server wake-ups per s", lin.soundServerWakeUps, bare.soundServerWakeUps,
        quarn.soundServerWakeUps, "<= baresip", 0);
    const auto total = [](const Results& r) { return r.callCpu < 0 ? -1.0 : r.callCpu + r.soundServerCpu; };
    row("PCMU call: client + sound server, %", total(lin), total(bare), total(quarn), "<= linphonec", 2);
    row("RSS growth per call, KB", lin.rssPerCall, bare.rssPerCall, quarn.rssPerCall, "<= 3", 2);
    std::printf(
        "\nbaresip sends a generated tone and plays nothing (Debian's build has no PulseAudio module), so\n"
        "its sound server share is nothing. Failed calls: linphonec %d, baresip %d, Quarn.so %d.\n",
        lin.failedCalls, bare.failedCalls, quarn.failedCalls);
    std::printf("\nQuarn.so (%s), where a cold start's time goes: medians from the process start, ms\n\n"
                "| moment | ms |\n|---|---|\n",
                qPrintable(engine));
    for (const auto& [what, times] : quarn.coldMoments)
        std::printf("| %s | %.1f |\n", qPrintable(what), median(times));
    std::printf("| library loaded -> 200 OK in (what the phone waits once signed in) | %.1f |\n",
                median(quarn.afterLoad));
    return 0;
}
