/*
 * A SipClient that runs the host program with the library path and the SIP port as its arguments,
 * needs nothing written to disk beforehand, and sends registration, dialing, hang-up and quit as
 * text lines on standard input.
 */
#pragma once

#include "SipClient.h"

// The engine library Quarn.so in the benchmark's small host program.
class QuarnClient : public SipClient
{
public:
    QuarnClient(QString hostProgram, QString library)
        : m_host(std::move(hostProgram)), m_library(std::move(library))
    {
    }
    QString name() const override { return QStringLiteral("Quarn.so"); }

protected:
    bool prepare(const Setup&) override { return true; }
    QString program() const override { return m_host; }
    QStringList arguments(const Setup& setup) const override
    {
        return {m_library, QString::number(setup.sipPort)};
    }
    QByteArray startCommand(const Setup& setup) const override
    {
        return QStringLiteral("register sip:%1@127.0.0.1:%2 %1 %3 30\n")
            .arg(setup.user)
            .arg(setup.registrarPort)
            .arg(setup.password)
            .toUtf8();
    }
    QByteArray dialCommand(const QString& uri) const override { return "call " + uri.toUtf8() + "\n"; }
    QByteArray hangUpCommand() const override { return "hangup\n"; }
    QByteArray quitCommand() const override { return "quit\n"; }

private:
    QString m_host;
    QString m_library;
};
