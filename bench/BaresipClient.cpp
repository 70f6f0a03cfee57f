/*
 * Sets baresip up for a benchmark run and drives it: prepare writes its config and accounts files
 * into the work directory, arguments points it at that directory, and send delivers console
 * commands as UDP datagrams to localhost. prepare must run before send, since it fixes the console
 * port that send targets.
 */
#include "BaresipClient.h"

#include <QFile>

bool BaresipClient::prepare(const Setup& setup)
{
    // The console's port: the SIP port's neighbour, free in the benchmark's private network.
    m_consolePort = quint16(setup.sipPort + 2);
    QFile config(setup.workDir + QStringLiteral("/config"));
    QFile accounts(setup.workDir + QStringLiteral("/accounts"));
    // If either file fails to open, prepare returns false before writing anything, but
    // m_consolePort is already set.
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !accounts.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The RTP range spans 20 ports from rtpPort, so rtpPort 20000 gives 20000-20019. The console
    // listens on sipPort + 2, so SIP port 5060 puts it on 5062.
    config.write(QStringLiteral("poll_method epoll\n"
                                "sip_listen 127.0.0.1:%1\n"
                                "rtp_ports %2-%3\n"
                                "audio_source ausine,440\n"
                                "ausrc_srate 48000\n"
                                "ausrc_channels 2\n"
                                "module_path /usr/lib/baresip/modules\n"
                                "module g711.so\n"
                                "module ausine.so\n"
                                "module_app account.so\n"
                                "module_app menu.so\n"
                                "module_app cons.so\n"
                                "cons_listen 127.0.0.1:%4\n")
                     .arg(setup.sipPort)
                     .arg(setup.rtpPort)
                     .arg(setup.rtpPort + 19)
                     .arg(m_consolePort)
                     .toUtf8());
    // One account on the loopback registrar over UDP, registering every 300 s and offering only
    // PCMU.
    accounts.write(
        QStringLiteral("<sip:%1@127.0.0.1:%2;transport=udp>;auth_pass=%3;regint=300;audio_codecs=PCMU\n")
            .arg(setup.user)
            .arg(setup.registrarPort)
            .arg(setup.password)
            .toUtf8());
    return true;
}

QStringList BaresipClient::arguments(const Setup& setup) const
{
    return {QStringLiteral("-f"), setup.workDir};
}

void BaresipClient::send(const QByteArray& command)
{
    m_console.writeDatagram(command, QHostAddress::LocalHost, m_consolePort);
}
