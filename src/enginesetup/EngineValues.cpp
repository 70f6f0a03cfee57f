/*
 * Turns a provisioning reply into engine settings. fromReply reads the reply's text fields once
 * into an EngineValues record. configureEncryption and registerAccount then pass that record to
 * the engine, so fromReply has to run before either of them. rejectedStatusText gives the label
 * text for a refused status.
 */
#include "enginesetup/EngineValues.h"

#include "engine/EngineApi.h"
#include "enginesetup/LoginStatus.h"
#include "provisioning/ProvisioningReply.h"

namespace {

QByteArray textKeyOf(const QString& oldKey)
{
    QByteArray key;
    for (QChar c : oldKey.left(99)) {
        const char byte = char(c.unicode() & 0xFF);
        if (byte == 0)
            break; // the engine reads the key up to its first zero byte
        key.append(byte);
    }
    return key;
}

} // namespace

EngineValues EngineValues::fromReply(const ProvisioningReply& reply)
{
    EngineValues values;
    const QString newKey = reply.value("newkey");
    const QString prefix = reply.value("prefix");
    values.vpnOn = reply.value("vpn") == QLatin1String("on") ? 1 : 0;
    values.newKeyOff = newKey == QLatin1String("off");
    // The dash count decides the encryption path. With exactly one dash, the two-key calls are
    // used. With exactly two, the three-key calls are used. With none, or three or more, nothing
    // is configured.
    values.dashCount = int(newKey.count(QLatin1Char('-')));
    values.k1 = ReplyNumbers::field(newKey, 0);
    values.k2 = ReplyNumbers::field(newKey, 4);
    // k3 is read only when newkey has exactly two dashes; otherwise it stays 0.
    values.k3 = values.dashCount == 2 ? ReplyNumbers::field(newKey, 8) : 0;
    values.textKey = textKeyOf(reply.value("oldkey"));
    values.p1 = ReplyNumbers::field(prefix, 0);
    values.p2 = ReplyNumbers::field(prefix, 4);
    values.p3 = ReplyNumbers::field(prefix, 8);
    values.size = ReplyNumbers::decimal(reply.value("size"));
    values.sprt = ReplyNumbers::decimal(reply.value("sprt"));
    values.rereg = ReplyNumbers::decimal(reply.value("rereg"));
    values.rtrp = ReplyNumbers::decimal(reply.value("rtrp"));
    values.keep = ReplyNumbers::decimal(reply.value("keep"));
    values.udp = reply.value("connectiontype") == QLatin1String("udp") ? 1 : 0;
    values.registrar = reply.value("registrarip");
    values.proxyHost = reply.value("ip");
    return values;
}

void configureEncryption(EngineApi& engine, const EngineValues& v)
{
    // The checks run in a fixed order: vpn off comes first, then newkey "off", then the dash
    // count.
    if (!v.vpnOn) {
        engine.setSIPEncryptionConfiguration2(0, QByteArray(""));
        engine.setRTPEncryptionConfiguration(0, 0, 0, 0, 0, 0, 0);
        return;
    }
    if (v.newKeyOff) {
        engine.setRTPEncryptionConfiguration(0, 0, 0, 0, 0, 0, 0);
        engine.setSIPEncryptionConfiguration2(1, v.textKey);
        engine.setRTPEncryptionConfiguration2(1, v.textKey);
        return;
    }
    if (v.dashCount == 2) {
        // The engine receives k2 before k1, and the prefix fields in the order p2, p3, p1.
        engine.newSetSIPEncryptionConfiguration(1, v.k2, v.k1, v.k3);
        engine.setNewRTPEncryptionConfiguration(1, v.k2, v.k1, v.k3, 1, v.p2, v.p3, v.p1);
    } else if (v.dashCount == 1) {
        engine.setSIPEncryptionConfiguration(1, v.k2, v.k1);
        engine.setRTPEncryptionConfiguration(1, v.k2, v.k1, 1, v.p2, v.p3, v.p1);
    }
    // No "-" at all, or more than two: the key is not usable and nothing is configured.
}

int registerAccount(EngineApi& engine, const EngineValues& values, const QString& userName,
                    const QString& password)
{
    // With user name "u" and registrar "r", this gives "sip:u@r", which is passed as both of the
    // first two arguments.
    const QString uri = QStringLiteral("sip:") + userName + QLatin1Char('@') + values.registrar;
    // Without the VPN no proxy text is passed at all, not even an empty one.
    const QString proxy = values.vpnOn ? QString(QStringLiteral("sip:") + values.proxyHost) : QString();
    return engine.registerAccount(uri, uri, QStringLiteral("*"), userName, password, proxy, 1, values.rereg,
                                  values.rtrp, values.keep, values.udp);
}

QString rejectedStatusText(const QString& status)
{
    // Returns a null QString when rejectedStatus finds no matching status.
    const std::optional<LoginStatus> shown = rejectedStatus(status);
    return shown ? loginStatusText(*shown) : QString();
}
