#pragma once

// A sound server for one test program: HOME and XDG_RUNTIME_DIR in fresh folders, so the phone's
// sound client finds only what the test starts there, and a server with null devices, started and
// stopped on demand and checked from outside with pactl. The server is PulseAudio, or PipeWire with
// its PulseAudio service and WirePlumber when QUARN_TEST_SOUND_SERVER is "pipewire": the phone speaks
// the one protocol to both, and the tests run once on each.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

class PulseAudioServer
{
public:
    static QStringList speakerAndMicrophone();

    // Points this process at home/ and run/ in `folder` (made when missing; empty: a fresh temporary
    // folder of its own); no server runs yet.
    explicit PulseAudioServer(const QString& folder = QString());
    ~PulseAudioServer();

    // The server the tests run on, from QUARN_TEST_SOUND_SERVER.
    static bool onPipeWire();
    static bool installed();
    // Starts a server with these devices, given as PulseAudio modules (module-null-sink,
    // module-null-source), and waits until pactl reaches it and the first of each kind is the default.
    bool start(const QStringList& modules = speakerAndMicrophone());
    void stop();
    QString runtimeDir() const;
    // Where clients reach the server.
    QString socketPath() const;
    qint64 processId() const;

    // pactl's output on this server, or an empty text when it failed.
    QString pactl(const QStringList& arguments) const;
    // The volume of every channel of the default sink or source, in the server's units.
    QList<unsigned int> sinkVolumes() const;
    QList<unsigned int> sourceVolumes() const;
    bool sinkMuted() const;
    // One playback stream (sink input) or capture stream (source output), as pactl lists it.
    struct Stream
    {
        QVariantMap properties;
        QList<unsigned int> volumes; // every channel's, in the server's units
        bool corked = false;
        bool muted = false;
        qint64 processId() const
        {
            return properties.value(QStringLiteral("application.process.id")).toLongLong();
        }
    };
    QList<Stream> playbackStreams() const;
    QList<Stream> captureStreams() const;
    // Sink inputs (playback streams) that are playing, not corked.
    int playingStreams() const { return static_cast<int>(playingSinks().size()); }
    // The sink of each playing stream, by name.
    QStringList playingSinks() const;

private:
    bool startPulseAudio(const QStringList& modules);
    bool startPipeWire(const QStringList& modules);
    // Starts one server process with its output in a log beside the folders.
    QProcess* launch(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment);
    bool waitFor(const std::function<bool()>& ready) const;

    std::optional<QTemporaryDir> m_temporary;
    QString m_folder;
    // In start order; stopped in reverse.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
