#pragma once

// A sound server for one test program: HOME and XDG_RUNTIME_DIR in fresh folders, so the phone's
// sound client finds only what the test starts there, and a PulseAudio with null devices, started
// and stopped on demand and checked from outside with pactl.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class PulseAudioServer
{
public:
    static QStringList speakerAndMicrophone();

    // Points this process at home/ and run/ in `folder` (made when missing; empty: a fresh temporary
    // folder of its own); no server runs yet.
    explicit PulseAudioServer(const QString& folder = QString());
    ~PulseAudioServer();

    static bool installed();
    // Starts a server with these modules (besides the native protocol) and waits until pactl reaches it.
    bool start(const QStringList& modules = speakerAndMicrophone());
    void stop();
    QString runtimeDir() const;
    qint64 processId() const { return m_server.processId(); }

    // pactl's output, or an empty text when it failed.
    QString pactl(const QStringList& arguments) const;
    // The volume of every channel of the default sink or source, in the server's units.
    QList<unsigned int> sinkVolumes() const;
    QList<unsigned int> sourceVolumes() const;
    bool sinkMuted() const;
    // Sink inputs (playback streams) that are playing, not corked.
    int playingStreams() const { return static_cast<int>(playingSinks().size()); }
    // The sink of each playing stream, by name.
    QStringList playingSinks() const;

private:
    std::optional<QTemporaryDir> m_temporary;
    QString m_folder;
    QProcess m_server;
};
