#pragma once

#include "SipClient.h"

#include <QUdpSocket>

// baresip (Debian's baresip-core), a reference point. Debian's build has no PulseAudio module, so
// it speaks a generated tone (paced by its own timer) and plays nothing: no sound server works for
// it. Commands reach it through its UDP console.
class BaresipClient : public SipClient
{
public:
    QString name() const override { return QStringLiteral("baresip"); }

protected:
    bool prepare(const Setup& setup) override;
    QString program() const override { return QStringLiteral("baresip"); }
    QStringList arguments(const Setup& setup) const override;
    QByteArray dialCommand(const QString& uri) const override { return "/dial " + uri.toUtf8() + "\n"; }
    QByteArray hangUpCommand() const override { return "/hangup\n"; }
    QByteArray quitCommand() const override { return "/quit\n"; }
    void send(const QByteArray& command) override;

private:
    quint16 m_consolePort = 0;
    QUdpSocket m_console;
};
