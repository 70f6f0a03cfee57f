#include "PulseAudioServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace {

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

} // namespace

QStringList PulseAudioServer::speakerAndMicrophone()
{
    return {QStringLiteral("module-null-sink sink_name=spk"), QStringLiteral("module-null-source source_name=mic")};
}

PulseAudioServer::PulseAudioServer(const QString& folder) : m_folder(folder)
{
    if (m_folder.isEmpty()) {
        m_temporary.emplace();
        m_folder = m_temporary->path();
    }
    QDir root(m_folder);
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("run"));
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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

bool PulseAudioServer::installed()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
}

QString PulseAudioServer::runtimeDir() const
{
    return QDir(m_folder).filePath(QStringLiteral("run"));
}

bool PulseAudioServer::start(const QStringList& modules)
{
    stop();
    QStringList arguments{QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                          QStringLiteral("--disallow-exit"), QStringLiteral("-n"),
                          QStringLiteral("--load=module-native-protocol-unix")};
    for (const QString& module : modules)
        arguments << QStringLiteral("--load=") + module;
    // The server goes with the test, however the test ends.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Its complaints (running as root, no D-Bus) go to a log beside the folders, not into the test's output.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(QDir(m_folder).filePath(QStringLiteral("pulseaudio.log")), QIODevice::Append);
    m_server.start(QStringLiteral("pulseaudio"), arguments);
    if (!m_server.waitForStarted(5000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15000 && m_server.state() == QProcess::Running) {
        if (!pactl({QStringLiteral("info")}).isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

void PulseAudioServer::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(2000);
    }
}

QString PulseAudioServer::pactl(const QStringList& arguments) const
{
    QProcess process;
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
    return pactl({QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")}).contains(QLatin1String("yes"));
}

QStringList PulseAudioServer::playingSinks() const
{
    // "0\tspk\tmodule-null-sink.c\t...": index and name of each sink.
    QMap<QString, QString> sinkNames;
    for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        sinkNames.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1, 1));
    // Each input's block holds a "Sink: N" and a "Corked: no|yes" line.
    QStringList sinks;
    static const QRegularExpression sink(QStringLiteral("Sink: (\\d+)"));
    const QString inputs = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    for (const QString& block : inputs.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
        if (block.contains(QLatin1String("Corked: no")))
            sinks << sinkNames.value(sink.match(block).captured(1));
    }
    return sinks;
}
