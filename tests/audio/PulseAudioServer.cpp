/*
 * Runs a private sound server for tests and inspects it from outside through the pactl command.
 * The constructor points this process's HOME and XDG_RUNTIME_DIR into a folder and clears
 * variables that would lead clients elsewhere. start launches either one pulseaudio daemon or the
 * chain dbus-daemon, pipewire, wireplumber and pipewire-pulse, each through launch, which keeps
 * the QProcess in m_processes; waitFor then polls until pactl answers. stop ends those processes
 * newest first. The query methods run pactl and parse its text or JSON output with the helpers at
 * the top.
 */
#include "PulseAudioServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/prctl.h>

namespace {

// Takes each number between a colon and a slash on the first line only, so the example yields
// {32000, 32000}. The percent and dB fields follow a slash, not a colon, and do not match. Empty
// or failed pactl output gives an empty list.
QList<unsigned int> volumesIn(const QString& text)
{
    // "Volume: front-left: 32000 /  49% / -18.75 dB,   front-right: 32000 / ..."
    QList<unsigned int> volumes;
    static const QRegularExpression value(QStringLiteral(":\\s*(\\d+)\\s*/"));
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    for (auto it = value.globalMatch(firstLine); it.hasNext();)
        volumes << it.next().captured(1).toUInt();
    return volumes;
}

// Text that is not a JSON array yields an empty list, and missing keys leave the defaults: false
// flags, an empty map. Channel volumes come out in QJsonObject's sorted key order, not in pactl's
// channel order.
QList<PulseAudioServer::Stream> streamsIn(const QString& json)
{
    // [{"index":3,"properties":{"application.process.id":"42",...},"corked":false,"mute":false,
    //   "volume":{"front-left":{"value":32000,...},...},...}]
    QList<PulseAudioServer::Stream> streams;
    for (const QJsonValue& entry : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject object = entry.toObject();
        PulseAudioServer::Stream stream;
        stream.properties = object.value(QStringLiteral("properties")).toObject().toVariantMap();
        stream.corked = object.value(QStringLiteral("corked")).toBool();
        stream.muted = object.value(QStringLiteral("mute")).toBool();
        const QJsonObject volume = object.value(QStringLiteral("volume")).toObject();
        for (auto channel = volume.begin(); channel != volume.end(); ++channel)
            stream.volumes << static_cast<unsigned int>(
                channel->toObject().value(QStringLiteral("value")).toInteger());
        streams << stream;
    }
    return streams;
}

} // namespace

// The default devices, a null sink named spk and a null source named mic, as module lines that
// startPulseAudio passes on and startPipeWire rewrites.
QStringList PulseAudioServer::speakerAndMicrophone()
{
    return {QStringLiteral("module-null-sink sink_name=spk"),
            QStringLiteral("module-null-source source_name=mic")};
}

PulseAudioServer::PulseAudioServer(const QString& folder) : m_folder(folder)
{
    // With no folder given, m_temporary holds a fresh temporary directory that lives and is
    // removed with this object, and m_folder takes its path.
    if (m_folder.isEmpty()) {
        m_temporary.emplace();
        m_folder = m_temporary->path();
    }
    QDir root(m_folder);
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("run"));
    // run is owner-only (0700), as the XDG runtime directory convention expects.
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // These changes apply to the whole test process and remain after the object is destroyed; with
    // PULSE_SERVER, PULSE_SINK and PULSE_SOURCE unset, clients look for the socket under the new
    // runtime folder.
    qputenv("HOME", root.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
    qunsetenv("PULSE_SERVER");
    qunsetenv("PULSE_SINK");
    qunsetenv("PULSE_SOURCE");
    qunsetenv("DISPLAY");
}

PulseAudioServer::~PulseAudioServer()
{
    stop();
}

bool PulseAudioServer::onPipeWire()
{
    // Only the exact value pipewire selects PipeWire; unset or any other value means PulseAudio.
    return qgetenv("QUARN_TEST_SOUND_SERVER") == "pipewire";
}

bool PulseAudioServer::installed()
{
    QStringList programs{QStringLiteral("pactl")};
    if (onPipeWire())
        programs << QStringLiteral("pipewire") << QStringLiteral("pipewire-pulse")
                 << QStringLiteral("wireplumber") << QStringLiteral("dbus-daemon");
    else
        programs << QStringLiteral("pulseaudio");
    // True only if every program is found on PATH. The list depends on onPipeWire, so one machine
    // can pass for one server and fail for the other.
    return std::all_of(programs.begin(), programs.end(), [](const QString& program) {
        return !QStandardPaths::findExecutable(program).isEmpty();
    });
}

QString PulseAudioServer::runtimeDir() const
{
    return QDir(m_folder).filePath(QStringLiteral("run"));
}

QString PulseAudioServer::socketPath() const
{
    return runtimeDir() + QStringLiteral("/pulse/native");
}

// Returns 0 when nothing is running. The last process launched is pulseaudio in one setup and
// pipewire-pulse in the other.
qint64 PulseAudioServer::processId() const
{
    // The process that speaks to the clients.
    return m_processes.empty() ? 0 : m_processes.back()->processId();
}

bool PulseAudioServer::start(const QStringList& modules)
{
    // Any earlier server is stopped first, so a second start restarts the server instead of
    // stacking processes.
    stop();
    if (!onPipeWire())
        return startPulseAudio(modules);
    // Three daemons that find each other over a bus: on a busy machine one of them now and then
    // gives up while the others come up, and a second start goes through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (startPipeWire(modules))
            return true;
        // Ends whatever part of the chain did come up before the next attempt. startPipeWire then
        // clears the sockets and state it left behind.
        stop();
    }
    return false;
}

bool PulseAudioServer::startPulseAudio(const QStringList& modules)
{
    // --daemonize=no keeps the daemon as this QProcess, so waitFor and stop can see and end it.
    // The exit options keep it alive with no clients, and -n skips the default script, so only the
    // native socket and the listed modules load.
    QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disallow-exit"), QStringLiteral("-n"),
                          QStringLiteral("--load=module-native-protocol-unix")};
    for (const QString& module : modules)
        arguments << QStringLiteral("--load=") + module;
    // Ready once pactl info succeeds; the wait ends early if the daemon exits and gives up after
    // 15 seconds.
    return launch(QStringLiteral("pulseaudio"), arguments, QProcessEnvironment::systemEnvironment()) &&
           waitFor([this] { return !pactl({QStringLiteral("info")}).isEmpty(); });
}

bool PulseAudioServer::startPipeWire(const QStringList& modules)
{
    // A session of its own: its D-Bus bus for WirePlumber, and no state from an earlier start, so
    // every device begins at the server's normal volume.
    QDir root(m_folder);
    // Leftovers of an earlier attempt are removed: the state folder, the pipewire-0… and bus
    // sockets (QDir::System lists sockets) and the pulse folder. Without this, the exists() waits
    // below could pass at once on a stale socket.
    QDir(root.filePath(QStringLiteral("pipewire-state"))).removeRecursively();
    QDir run(runtimeDir());
    for (const QString& stale :
         run.entryList({QStringLiteral("pipewire-0*"), QStringLiteral("bus")}, QDir::System | QDir::Files))
        run.remove(stale);
    QDir(run.filePath(QStringLiteral("pulse"))).removeRecursively();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("pipewire-state")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + run.filePath(QStringLiteral("bus")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Builds a readiness check for one file in run. It holds run by reference, which is valid only
    // inside this function, and copies the name.
    const auto exists = [&run](const QString& name) { return [&run, name] { return run.exists(name); }; };
    // The bus socket must exist before the other daemons start, because they reach the bus at the
    // address given in their environment.
    if (!launch(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
             QStringLiteral("--address=") + environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))},
            environment) ||
        !waitFor(exists(QStringLiteral("bus"))))
        return false;
    // The session manager and the PulseAudio service both need the server's socket.
    if (!launch(QStringLiteral("pipewire"), {}, environment) ||
        !waitFor(exists(QStringLiteral("pipewire-0"))) ||
        !launch(QStringLiteral("wireplumber"), {}, environment) ||
        !launch(QStringLiteral("pipewire-pulse"), {}, environment) ||
        !waitFor([this] { return !pactl({QStringLiteral("info")}).isEmpty(); }))
        return false;
    // PipeWire's null sink makes a source too when asked for that media class.
    QString firstSink, firstSource;
    for (const QString& module : modules) {
        // The device name is the text after the first '=' in the last word, so "module-null-source
        // source_name=mic" gives mic; a line with no '=' gives an empty name.
        QStringList arguments = module.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString name = arguments.last().section(QLatin1Char('='), 1);
        // The source line becomes a null sink of the virtual-source class under the same name.
        // Only the first source's and the first sink's names are kept for the default check.
        if (arguments.first() == QLatin1String("module-null-source")) {
            arguments = {QStringLiteral("module-null-sink"),
                         QStringLiteral("media.class=Audio/Source/Virtual"),
                         QStringLiteral("sink_name=") + name};
            if (firstSource.isEmpty())
                firstSource = name;
        } else if (firstSink.isEmpty()) {
            firstSink = name;
        }
        // Any module that fails to load fails the whole start; on success pactl prints the module
        // index, so its output is never empty.
        if (pactl(QStringList{QStringLiteral("load-module")} + arguments).isEmpty())
            return false;
    }
    // WirePlumber chooses the defaults a moment after the devices appear.
    const auto isDefault = [this](const char* kind, const QString& name) {
        return name.isEmpty() ||
               pactl({QStringLiteral("get-default-") + QLatin1String(kind)}).trimmed() == name;
    };
    return waitFor([&] { return isDefault("sink", firstSink) && isDefault("source", firstSource); });
}

// Returns null if the program has not started within five seconds; that QProcess is then destroyed
// and not recorded. On success m_processes owns it, so waitFor watches it and stop ends it.
QProcess* PulseAudioServer::launch(const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // The server goes with the test, however the test ends.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Its complaints (running as root, no D-Bus) go to a log beside the folders, not into the test's output.
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Append mode keeps the output of earlier runs, so retries and later starts add to one log per
    // program.
    process->setStandardOutputFile(QDir(m_folder).filePath(program + QStringLiteral(".log")),
                                   QIODevice::Append);
    process->start(program, arguments);
    if (!process->waitForStarted(5000))
        return nullptr;
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

// Polls ready every 50 ms for up to 15 seconds and blocks the thread without running an event
// loop. It fails at once when any launched process is no longer running, so a daemon that dies
// ends the wait early; with none launched, only ready and the time limit decide.
bool PulseAudioServer::waitFor(const std::function<bool()>& ready) const
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000) {
        if (std::any_of(m_processes.begin(), m_processes.end(),
                        [](const auto& process) { return process->state() != QProcess::Running; }))
            return false;
        if (ready())
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Newest first, so pipewire-pulse and wireplumber go before pipewire and the bus. Each process
// gets terminate and five seconds, then kill and two more, and its QProcess is destroyed either
// way.
void PulseAudioServer::stop()
{
    while (!m_processes.empty()) {
        QProcess& process = *m_processes.back();
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(2000);
            }
        }
        m_processes.pop_back();
    }
}

// Runs pactl synchronously with this process's environment, minus PULSE_SERVER, so it finds the
// server through the XDG_RUNTIME_DIR set in the constructor. A ten-second timeout, a crash or a
// nonzero exit all give an empty string, which callers treat as failure.
QString PulseAudioServer::pactl(const QStringList& arguments) const
{
    QProcess process;
    // The server's own socket, even while the phone's client is pointed elsewhere.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PULSE_SERVER"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QList<unsigned int> PulseAudioServer::sinkVolumes() const
{
    return volumesIn(pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}));
}

QList<unsigned int> PulseAudioServer::sourceVolumes() const
{
    return volumesIn(pactl({QStringLiteral("get-source-volume"), QStringLiteral("@DEFAULT_SOURCE@")}));
}

bool PulseAudioServer::sinkMuted() const
{
    // pactl answers "Mute: yes" or "Mute: no"; a failed call gives empty text and so reads as not
    // muted.
    return pactl({QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")})
        .contains(QLatin1String("yes"));
}

QList<PulseAudioServer::Stream> PulseAudioServer::playbackStreams() const
{
    return streamsIn(
        pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sink-inputs")}));
}

QList<PulseAudioServer::Stream> PulseAudioServer::captureStreams() const
{
    return streamsIn(
        pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("source-outputs")}));
}

// Maps sink indices to names from the short listing, then keeps the sink name of each uncorked
// input. A sink appears once for each playing input; an index missing from the map gives an empty
// name.
QStringList PulseAudioServer::playingSinks() const
{
    // "0\tspk\tmodule-null-sink.c\t...": index and name of each sink.
    QMap<QString, QString> sinkNames;
    for (const QString& line :
         pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
             .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        sinkNames.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1, 1));
    // Each input's block holds a "Sink: N" and a "Corked: no|yes" line.
    QStringList sinks;
    static const QRegularExpression sink(QStringLiteral("Sink: (\\d+)"));
    const QString inputs = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    // Each piece after a "Sink Input #" header is one input's block; for example, a block with
    // "Sink: 0" and "Corked: no" adds the name listed for index 0, such as spk.
    for (const QString& block : inputs.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
        if (block.contains(QLatin1String("Corked: no")))
            sinks << sinkNames.value(sink.match(block).captured(1));
    }
    return sinks;
}
