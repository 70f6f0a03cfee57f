#pragma once

#include <QByteArray>
#include <QString>

class EngineApi;
class ProvisioningReply;

// The values a provisioning reply gives the engine.
struct EngineValues
{
    int vpnOn = 0;              // "vpn" is "on"
    bool newKeyOff = false;     // "newkey" is "off"
    int k1 = 0, k2 = 0, k3 = 0; // "newkey" fields at 0, 4, 8; k3 only with exactly two "-"
    int dashCount = 0;          // "-" characters in "newkey"
    QByteArray textKey;         // "oldkey": low 8 bits of each character, at most 99 bytes
    int p1 = 0, p2 = 0, p3 = 0; // "prefix" fields at 0, 4, 8
    int size = 0, sprt = 0, rereg = 0, rtrp = 0, keep = 0;
    int udp = 0;       // "connectiontype" is exactly "udp"
    QString registrar; // "registrarip"
    QString proxyHost; // "ip"

    static EngineValues fromReply(const ProvisioningReply& reply);
};

// Sets the engine's SIP and media encryption from the reply's "vpn" and "newkey" settings.
void configureEncryption(EngineApi& engine, const EngineValues& values);

// Registers the account with the engine and returns the engine's account identifier unexamined.
int registerAccount(EngineApi& engine, const EngineValues& values, const QString& userName,
                    const QString& password);

// The text a status other than "1" shows: "Inactive Brand Pin" for "2" and "0", "Wrong Brand Pin"
// for "3", nothing (a null text) for anything else.
QString rejectedStatusText(const QString& status);
