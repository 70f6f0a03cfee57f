#include "LinphonecClient.h"

#include <QFile>

bool LinphonecClient::prepare(const Setup& setup)
{
    QFile config(setup.workDir + QStringLiteral("/linphonerc"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString server = QStringLiteral("127.0.0.1:%1").arg(setup.registrarPort);
    // The SIP port and the account come as commands (LinphonecClient::startCommand): linphonec 5.1
    // does not open its SIP port from the configuration file on a host without a network card.
    config.write(QStringLiteral("[sip]\n"
                                "use_ipv6=0\n"
                                "[rtp]\n"
                                "audio_rtp_port=%1\n"
                                "[video]\n"
                                "enabled=0\n"
                                "capture=0\n"
                                "display=0\n"
                                "automatically_initiate=0\n")
                     .arg(setup.rtpPort)
                     .toUtf8());
    return true;
}

QByteArray LinphonecClient::startCommand(const Setup& setup) const
{
    const QString server = QStringLiteral("127.0.0.1:%1").arg(setup.registrarPort);
    return QStringLiteral("ports sip %1\nregister sip:%2@%3 sip:%3 %4\n")
        .arg(setup.sipPort)
        .arg(setup.user, server, setup.password)
        .toUtf8();
}

QStringList LinphonecClient::arguments(const Setup& setup) const
{
    return {QStringLiteral("-c"), setup.workDir + QStringLiteral("/linphonerc"), QStringLiteral("-d"),
            QStringLiteral("0")};
}
