// Mouth-to-ear delay: how long a sound takes from the microphone to the speaker through a call to an
// echo line. The engine runs in this process, driven through its C interface, registered with
// Kamailio, in a call to a SIPp echo line (-rtp_echo). On PulseAudio the microphone is a remap of a
// null sink "mouth", the speaker the default null sink. The benchmark plays tone bursts into "mouth"
// and records the microphone and the speaker's monitor; a burst's onset at the speaker less its onset
// at the microphone is one delay: capture, encoding, RTP there and back on loopback, the jitter
// buffer, decoding and playback, split at the packets on the wire. The bursts begin as the call is
// answered and go on for about a minute: mediastreamer queues about as much playback as the time
// from the call's start to the far end's first RTP packet (here 1.4 s: this microphone delivers
// nothing at first, so the echo line has nothing to return) and drains it only in steps (half of
// what is over 40 ms every 10 s), so a call's first half minute and its settled delay differ
// tenfold. Prints a Markdown table of the medians and ranges, from the answer and once settled,
// each burst's delay by its time in the call, and the same measure of the sound server's own
// loopback as its check.
//
//   quarn_mouth_ear_bench [--bursts N]    (as root: a private network namespace)
#include "EngineHarness.h"
#include "WireCapture.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QTextStream>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

using namespace EngineHarness;

namespace {

const QString User = QStringLiteral("alice");
const QString Password = QStringLiteral("bench-secret");

constexpr int Rate = 16000;
constexpr int ChunkFrames = Rate / 200;  // 5 ms, the streams' fragment
constexpr int ToneFrames = Rate / 5;     // 200 ms of 1 kHz
constexpr int WindowFrames = Rate / 500; // 2 ms: the envelope's step
constexpr double OnsetShare = 0.3;       // of the tone's level: where a burst begins
constexpr double MaxDelaySeconds = 2.5;  // an ear onset later than this is no echo of the burst
constexpr double FirstSeconds = 10;      // "the call's first seconds": bursts said before this
constexpr double SettledSeconds = 30;    // from here on, mediastreamer's start-up queue is drained

// CLOCK_REALTIME, the wire capture's clock.
double nowSeconds()
{
    return double(WireCapture::nowNs()) / 1e9;
}

// G.711 mu-law, as PCMU carries it.
int decodeMuLaw(unsigned char code)
{
    code = ~code;
    const int magnitude = ((((code & 0x0f) << 3) + 0x84) << ((code & 0x70) >> 4)) - 0x84;
    return code & 0x80 ? -magnitude : magnitude;
}

// An RTP packet of PCMU (payload type 0) that carries some of a burst.
bool isPcmu(const WireCapture::Datagram& datagram)
{
    const std::string& packet = datagram.payload;
    return packet.size() > 12 && (static_cast<unsigned char>(packet[0]) >> 6) == 2 &&
           (static_cast<unsigned char>(packet[1]) & 0x7f) == 0;
}

bool carriesTone(const WireCapture::Datagram& datagram, double toneLevel)
{
    const std::string& packet = datagram.payload;
    constexpr size_t header = 12;
    if (!isPcmu(datagram))
        return false;
    for (size_t i = header; i < packet.size(); ++i) {
        if (std::abs(decodeMuLaw(static_cast<unsigned char>(packet[i]))) >=
            OnsetShare * toneLevel * std::numbers::sqrt2)
            return true;
    }
    return false;
}

std::unique_ptr<pa_simple, decltype(&pa_simple_free)> openStream(pa_stream_direction_t direction,
                                                                 const char* device, const char* name)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, 1};
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = ChunkFrames * 2 * 4;
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = ChunkFrames * 2;
    int error = 0;
    pa_simple* stream = pa_simple_new(nullptr, "quarn-mouth-ear-bench", direction, device, name, &format,
                                      nullptr, &attributes, &error);
    if (!stream)
        std::fprintf(stderr, "%s: %s\n", name, pa_strerror(error));
    return {stream, &pa_simple_free};
}

// One monitor recorded, with the moment each read's last sample reached the sound server (the read's
// time less the stream's latency): a monitor delivers nothing while its sink is idle, so a sample's
// moment comes from its own read, never from its place in the whole recording.
struct Recording
{
    std::vector<int16_t> samples;
    std::vector<double> readEnds; // one per read of ChunkFrames

    double momentOf(size_t sample) const
    {
        const size_t read = sample / ChunkFrames;
        return readEnds[read] - double((read + 1) * ChunkFrames - sample) / Rate;
    }

    // The moments at which the level first rises above OnsetShare of the tone's after a quiet spell.
    std::vector<double> onsets(double toneLevel) const
    {
        std::vector<double> found;
        bool quiet = true;
        int quietWindows = 0;
        for (size_t first = 0; first + WindowFrames <= samples.size(); first += WindowFrames) {
            double energy = 0;
            for (int i = 0; i < WindowFrames; ++i)
                energy += double(samples[first + i]) * samples[first + i];
            const double level = std::sqrt(energy / WindowFrames);
            if (level >= OnsetShare * toneLevel) {
                if (quiet)
                    found.push_back(momentOf(first));
                quiet = false;
                quietWindows = 0;
            } else if (++quietWindows >= 25) { // 50 ms below the line: the burst is over
                quiet = true;
            }
        }
        return found;
    }
};

void record(pa_simple* stream, Recording& into, const std::atomic<bool>& running)
{
    std::vector<int16_t> chunk(ChunkFrames);
    while (running) {
        int error = 0;
        if (pa_simple_read(stream, chunk.data(), chunk.size() * 2, &error) < 0)
            return;
        const double now = nowSeconds();
        const pa_usec_t latency = pa_simple_get_latency(stream, &error);
        into.samples.insert(into.samples.end(), chunk.begin(), chunk.end());
        into.readEnds.push_back(now - double(latency) / 1e6);
    }
}

// Silence with a 200 ms burst of 1 kHz every 2.6 to 3.0 s (varied, so that the echo canceller
// never learns a period; longer than any delay paired, so that no echo is taken for the next
// burst's), `bursts` of them.
void play(pa_simple* stream, int bursts, double amplitude)
{
    std::vector<int16_t> chunk(ChunkFrames);
    long frame = 0;
    for (int burst = 0; burst < bursts; ++burst) {
        const long gap = Rate * (26 + burst % 5) / 10;
        for (long at = 0; at < gap + ToneFrames; at += ChunkFrames) {
            for (int i = 0; i < ChunkFrames; ++i, ++frame) {
                const long inTone = at + i - gap;
                chunk[i] =
                    inTone >= 0 && inTone < ToneFrames
                        ? int16_t(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(frame) / Rate))
                        : 0;
            }
            int error = 0;
            if (pa_simple_write(stream, chunk.data(), chunk.size() * 2, &error) < 0)
                return;
        }
    }
    int error = 0;
    pa_simple_drain(stream, &error);
}

struct Delays
{
    std::vector<double> ms;
    std::vector<double> saidAt; // each delay's burst: seconds from the call's answer (or the start)
    std::vector<double> said;   // every burst's onset at the microphone, in the same seconds
    // With the wire watched: microphone -> the first RTP packet out with the burst, that packet ->
    // its echo back, the echo -> the speaker; and when each of those bursts was said.
    std::vector<double> toWireMs, echoMs, fromWireMs, wireSaidAt;
    // From the answer to the call's first RTP packet out, and to the first back from the far end:
    // what the far end sends only after a while, the engine plays that much late (see the head).
    std::vector<double> firstOutMs, firstInMs;
};

// Of `values` (one for each moment in `at`), those said from `from` to before `to` seconds; and
// how many bursts were said then.
std::pair<std::vector<double>, int> saidWithin(const Delays& delays, const std::vector<double>& values,
                                               const std::vector<double>& at, double from, double to)
{
    std::vector<double> picked;
    for (size_t i = 0; i < values.size(); ++i) {
        if (at[i] >= from && at[i] < to)
            picked.push_back(values[i]);
    }
    const int said = int(std::count_if(delays.said.begin(), delays.said.end(),
                                       [&](double moment) { return moment >= from && moment < to; }));
    return {picked, said};
}

// Plays `bursts` into the mouth and pairs each onset at the microphone with the first at the
// speaker's monitor that follows within MaxDelaySeconds; with `wire`, splits each at the RTP packets.
// `since` is the moment the delays' times count from.
Delays measure(int bursts, const QString& speakerMonitor, double since, const WireCapture* wire = nullptr)
{
    Delays delays;
    auto mouth = openStream(PA_STREAM_PLAYBACK, "mouth", "mouth");
    auto microphone = openStream(PA_STREAM_RECORD, "mouth_mic", "microphone");
    auto ear = openStream(PA_STREAM_RECORD, speakerMonitor.toUtf8().constData(), "ear");
    if (!mouth || !microphone || !ear)
        return delays;
    Recording said, heard;
    std::atomic<bool> running{true};
    std::thread saying([&] { record(microphone.get(), said, running); });
    std::thread hearing([&] { record(ear.get(), heard, running); });
    constexpr double amplitude = 8000;
    play(mouth.get(), bursts, amplitude);
    // The last burst comes back well within this.
    std::this_thread::sleep_for(std::chrono::milliseconds(int(MaxDelaySeconds * 1000)));
    running = false;
    saying.join();
    hearing.join();

    // A sine's RMS; PCMU and the echo line keep the level.
    const double toneLevel = amplitude / std::numbers::sqrt2;
    const std::vector<double> sent = said.onsets(toneLevel);
    const std::vector<double> back = heard.onsets(toneLevel);
    for (double at : sent)
        delays.said.push_back(at - since);
    for (double at : sent) {
        auto echo = std::lower_bound(back.begin(), back.end(), at);
        if (echo == back.end() || *echo - at >= MaxDelaySeconds)
            continue;
        delays.ms.push_back((*echo - at) * 1000.0);
        delays.saidAt.push_back(at - since);
        if (!wire)
            continue;
        // The packet out is the first with the burst (a packet holds 20 ms, so some of it may
        // precede the onset); its echo is the next with the same bytes.
        std::string sentBytes;
        const std::int64_t outNs = wire->firstAfter(
            std::int64_t((at - 0.02) * 1e9),
            [&](const WireCapture::Datagram& datagram) {
                if (!carriesTone(datagram, toneLevel))
                    return false;
                sentBytes = datagram.payload;
                return true;
            },
            0);
        const std::int64_t backNs =
            outNs < 0
                ? -1
                : wire->firstAfter(
                      outNs + 1,
                      [&](const WireCapture::Datagram& datagram) { return datagram.payload == sentBytes; },
                      0);
        if (backNs < 0)
            continue;
        delays.toWireMs.push_back((double(outNs) / 1e9 - at) * 1000.0);
        delays.echoMs.push_back(double(backNs - outNs) / 1e6);
        delays.fromWireMs.push_back((*echo - double(backNs) / 1e9) * 1000.0);
        delays.wireSaidAt.push_back(at - since);
    }
    return delays;
}

// The engine registered with Kamailio, in a call to a SIPp echo line, while the bursts play;
// nothing when a step fails (said on standard error).
std::optional<Delays> measureCall(Environment& environment, int bursts, const QString& speakerMonitor)
{
    Registrar registrar(environment.work() + QStringLiteral("/kamailio"));
    if (!registrar.start({{User, Password}})) {
        std::fprintf(stderr, "Kamailio did not start\n");
        return std::nullopt;
    }
    EngineLibrary engine(enginePath());
    if (!engine.load()) {
        std::fprintf(stderr, "the engine did not load: %s\n", qPrintable(engine.errorString()));
        return std::nullopt;
    }
    Recorder& recorder = Recorder::instance();
    engine.setRegStateCallback(&recordRegState);
    engine.setCallStateCallback(&recordCallState);
    engine.setCallIncomingCallback(&recordCallIncoming);
    engine.init(4, 0);
    const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(User).arg(registrar.port());
    const int account =
        engine.registerAccount(uri, uri, QStringLiteral("*"), User, Password, QString(), 1, 300, 0, 30, 1);
    SippPeer echo(environment.work() + QStringLiteral("/echo"));
    WireCapture wire;
    const bool watched = wire.start();
    std::optional<Delays> delays;
    if (!recorder.waitForRegistration(200, 10000)) {
        std::fprintf(stderr, "no registration\n");
    } else if (!echo.startServer(QStringLiteral("uas-echo.xml"), {}, {QStringLiteral("-rtp_echo")})) {
        std::fprintf(stderr, "the echo line did not start\n");
    } else if (const int call =
                   engine.makeCall(account, QStringLiteral("sip:100@127.0.0.1:%1").arg(echo.port()));
               call <= 0 || !recorder.waitForState(call, QUARN_CALL_CONNECTED, 10000)) {
        std::fprintf(stderr, "the echo line did not answer\n");
    } else {
        // From the answer on: what the caller hears first is part of the measure.
        const double answeredAt = nowSeconds();
        delays = measure(bursts, speakerMonitor, answeredAt, watched ? &wire : nullptr);
        const auto answeredNs = std::int64_t(answeredAt * 1e9);
        std::uint16_t engineRtpPort = 0;
        const std::int64_t outNs = wire.firstAfter(
            answeredNs,
            [&](const WireCapture::Datagram& datagram) {
                engineRtpPort = datagram.sourcePort;
                return isPcmu(datagram);
            },
            0);
        const std::int64_t inNs = wire.firstAfter(
            answeredNs,
            [&](const WireCapture::Datagram& datagram) {
                return isPcmu(datagram) && datagram.destinationPort == engineRtpPort;
            },
            0);
        if (watched && outNs >= 0)
            delays->firstOutMs.push_back(double(outNs - answeredNs) / 1e6);
        if (watched && inNs >= 0)
            delays->firstInMs.push_back(double(inNs - answeredNs) / 1e6);
        engine.releaseCall(call);
        recorder.waitForState(call, QUARN_CALL_ENDED, 5000);
    }
    wire.stop();
    engine.shutdown();
    registrar.stop();
    return delays;
}

QString row(const QString& name, const std::vector<double>& values, int of, const QString& note)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const auto ms = [](double value) { return QString::number(value, 'f', 1); };
    if (sorted.empty())
        return QStringLiteral("| %1 | - | - | 0 of %2 | %3 |\n").arg(name).arg(of).arg(note);
    return QStringLiteral("| %1 | %2 | %3 - %4 | %5 of %6 | %7 |\n")
        .arg(name, ms(sorted[sorted.size() / 2]), ms(sorted.front()), ms(sorted.back()))
        .arg(sorted.size())
        .arg(of)
        .arg(note);
}

} // namespace

int main(int argc, char** argv)
{
    EngineHarness::enterPrivateNetwork(argc, argv);
    QCoreApplication app(argc, argv);
    int bursts = 20; // about a minute: the start-up queue and a settled half minute
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--bursts"))
            bursts = std::max(1, arguments[i + 1].toInt());
    }
    if (!privateNetwork()) {
        std::fprintf(stderr, "needs root: a network namespace of its own\n");
        return 2;
    }

    Environment environment;
    if (!environment.startSound()) {
        std::fprintf(stderr, "the sound server did not start\n");
        return 1;
    }
    // The microphone (the only source, and the default) is a remap of the mouth sink's monitor:
    // mediastreamer takes no monitor for a microphone. What the benchmark plays into the mouth,
    // the engine hears.
    const PulseAudioServer& sound = environment.sound();
    const QString speakerMonitor =
        sound.pactl({QStringLiteral("get-default-sink")}).trimmed() + QStringLiteral(".monitor");
    sound.pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                 QStringLiteral("sink_name=mouth")});
    sound.pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                 QStringLiteral("master=mouth.monitor"), QStringLiteral("source_name=mouth_mic")});
    sound.pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-source")});
    sound.pactl({QStringLiteral("set-default-source"), QStringLiteral("mouth_mic")});
    if (sound.pactl({QStringLiteral("get-default-source")}).trimmed() != QLatin1String("mouth_mic")) {
        std::fprintf(stderr, "the mouth sink could not be made\n");
        return 1;
    }

    const std::optional<Delays> call = measureCall(environment, bursts, speakerMonitor);
    // The measure's own check: the sound server's loopback from the microphone to the speaker,
    // asked for 60 ms, measured the same way with no call.
    sound.pactl({QStringLiteral("load-module"), QStringLiteral("module-loopback"),
                 QStringLiteral("source=mouth_mic"),
                 QStringLiteral("sink=") + speakerMonitor.chopped(int(strlen(".monitor"))),
                 QStringLiteral("latency_msec=60")});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // the loopback settles its latency
    const std::optional<Delays> loopback = measure(std::min(bursts, 4), speakerMonitor, nowSeconds());

    QTextStream out(stdout);
    out << "| mouth -> ear | median (ms) | min - max (ms) | bursts | path |\n|---|---|---|---|---|\n";
    if (!call) {
        out << "| a call to the echo line | failed | | | |\n";
        return 1;
    }
    constexpr double always = 1e9;
    const auto window = [&](const QString& name, const std::vector<double>& values,
                            const std::vector<double>& at, double from, double to, const QString& note) {
        const auto [picked, said] = saidWithin(*call, values, at, from, to);
        out << row(name, picked, said, note);
    };
    const QString first = QStringLiteral("in the first %1 s").arg(FirstSeconds);
    const QString settled = QStringLiteral("from %1 s on").arg(SettledSeconds);
    window(QStringLiteral("a call to the echo line, from the answer"), call->ms, call->saidAt, 0, always,
           QStringLiteral(
               "capture, PCMU, RTP to SIPp (-rtp_echo) and back on loopback, jitter buffer, playback"));
    window(QStringLiteral("- ") + first, call->ms, call->saidAt, 0, FirstSeconds,
           QStringLiteral("with the playback queue mediastreamer builds as the call starts"));
    window(QStringLiteral("- ") + settled, call->ms, call->saidAt, SettledSeconds, always,
           QStringLiteral("that queue drained by mediastreamer's flow control"));
    out << row(QStringLiteral("answer -> the first RTP out"), call->firstOutMs, 1,
               QStringLiteral("the engine's first packet (its capture's first samples)"));
    out << row(QStringLiteral("answer -> the first RTP in"), call->firstInMs, 1,
               QStringLiteral("the echo line's first packet: the playback queue the engine starts with"));
    window(QStringLiteral("- microphone -> RTP out"), call->toWireMs, call->wireSaidAt, 0, always,
           QStringLiteral("the first packet with the burst on the wire (packets of 20 ms)"));
    window(QStringLiteral("- RTP out -> its echo in"), call->echoMs, call->wireSaidAt, 0, always,
           QStringLiteral("SIPp's echo"));
    window(QStringLiteral("- echo in -> speaker, ") + first, call->fromWireMs, call->wireSaidAt, 0,
           FirstSeconds, QStringLiteral("jitter buffer, decoding, playback"));
    window(QStringLiteral("- echo in -> speaker, ") + settled, call->fromWireMs, call->wireSaidAt,
           SettledSeconds, always, QStringLiteral("jitter buffer, decoding, playback"));
    if (loopback)
        out << row(QStringLiteral("the sound server's loopback, 60 ms asked"), loopback->ms,
                   int(loopback->said.size()),
                   QStringLiteral("the measure's check: module-loopback from the microphone to the speaker"));

    out << "\n| burst said at (s after the answer) | mouth -> ear (ms) |\n|---|---|\n";
    for (size_t i = 0; i < call->ms.size(); ++i)
        out << QStringLiteral("| %1 | %2 |\n").arg(call->saidAt[i], 0, 'f', 1).arg(call->ms[i], 0, 'f', 1);
    return call->ms.empty() ? 1 : 0;
}
