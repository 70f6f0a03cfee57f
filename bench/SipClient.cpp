/*
 * Runs a SIP client as a child process and drives it by writing commands to it. start creates the
 * work folder, writes the configuration and launches the program, appending its output to files
 * there, then sends an optional first command. dial and hangUp send the commands the subclass
 * builds, and stop escalates from quit to terminate to kill.
 */
#include "SipClient.h"

#include <QDir>

SipClient::~SipClient()
{
    stop();
}

bool SipClient::start(const Setup& setup)
{
    QDir().mkpath(setup.workDir);
    if (!prepare(setup))
        return false;
    m_process.setWorkingDirectory(setup.workDir);
    m_process.setStandardOutputFile(setup.workDir + QStringLiteral("/output.txt"), QIODevice::Append);
    m_process.setStandardErrorFile(setup.workDir + QStringLiteral("/errors.txt"), QIODevice::Append);
    m_process.start(program(), arguments(setup));
    if (!m_process.waitForStarted(5000))
        return false;
    const QByteArray first = startCommand(setup);
    if (!first.isEmpty())
        send(first);
    return true;
}

void SipClient::dial(const QString& uri)
{
    send(dialCommand(uri));
}

void SipClient::hangUp()
{
    send(hangUpCommand());
}

void SipClient::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    send(quitCommand());
    // Quit gets 5 s, then terminate 3 s, then kill 2 s, so stop blocks for about 10 s at most.
    if (!m_process.waitForFinished(5000)) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

void SipClient::send(const QByteArray& command)
{
    m_process.write(command);
    m_process.waitForBytesWritten(1000);
}
