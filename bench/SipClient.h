#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One SIP client under measurement, in a process of its own: started so that it registers at once,
// then told to dial and to hang up. The benchmark drives the engine's host and the reference
// console clients alike through this.
class SipClient
{
public:
    struct Setup
    {
        QString workDir; // the client's own folder for its configuration and output
        int sipPort = 0; // its local SIP port (UDP)
        int rtpPort = 0; // its first local RTP port
        int registrarPort = 0;
        QString user;
        QString password;
    };

    virtual ~SipClient();
    virtual QString name() const = 0;

    bool start(const Setup& setup);
    void dial(const QString& uri);
    void hangUp();
    // Asks it to quit, and ends it if it does not.
    void stop();
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() == QProcess::Running; }

protected:
    virtual bool prepare(const Setup& setup) = 0; // writes its configuration
    virtual QString program() const = 0;
    virtual QStringList arguments(const Setup& setup) const = 0;
    virtual QByteArray startCommand(const Setup&) const { return {}; }
    virtual QByteArray dialCommand(const QString& uri) const = 0;
    virtual QByteArray hangUpCommand() const = 0;
    virtual QByteArray quitCommand() const = 0;
    // Commands go to standard input unless the client listens elsewhere.
    virtual void send(const QByteArray& command);

    QProcess m_process;
};
