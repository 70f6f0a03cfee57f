#pragma once

#include "SipClient.h"

// liblinphone's own console client (Debian's linphone-cli), a reference point: a configuration file
// of its own, its port and account given as commands on standard input, its sound through the same
// sound server as the engine's.
class LinphonecClient : public SipClient
{
public:
    QString name() const override { return QStringLiteral("linphonec"); }

protected:
    bool prepare(const Setup& setup) override;
    QString program() const override { return QStringLiteral("linphonec"); }
    QStringList arguments(const Setup& setup) const override;
    QByteArray startCommand(const Setup& setup) const override;
    QByteArray dialCommand(const QString& uri) const override { return "call " + uri.toUtf8() + "\n"; }
    QByteArray hangUpCommand() const override { return "terminate\n"; }
    QByteArray quitCommand() const override { return "quit\n"; }
};
