/*
 * Checks the helpers that turn a provisioning reply into engine values and engine calls. These are
 * EngineValues::fromReply, configureEncryption's choice between key and text-key calls,
 * registerAccount's argument list and rejectedStatusText. Each case builds a reply from a JSON
 * object through ProvisioningReply::parse and runs the helper on a loaded FakeEngine. It then
 * compares the recorded calls, or the derived fields, with the values listed in the case.
 */
#include "enginesetup/EngineValues.h"
#include "provisioning/ProvisioningReply.h"

#include "FakeEngine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Calls = QList<FakeEngine::Call>;

namespace {

// Serialized to compact JSON and parsed back, so the helpers read the same bytes a server reply
// would give.
ProvisioningReply replyOf(const QJsonObject& members)
{
    return ProvisioningReply::parse(QJsonDocument(members).toJson(QJsonDocument::Compact));
}

FakeEngine::Call call(const char* name, QVariantList args)
{
    return {QString::fromLatin1(name), std::move(args)};
}

} // namespace

class TestEngineValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encryptionTable_data()
    {
        QTest::addColumn<QJsonObject>("members");
        QTest::addColumn<Calls>("calls");
        const QString prefix = QStringLiteral("111-222-333");
        // A null vpn leaves the key out, so a missing vpn is tested apart from a wrong one.
        auto members = [&](const char* vpn, const char* newKey) {
            QJsonObject object{{QStringLiteral("newkey"), QLatin1String(newKey)},
                               {QStringLiteral("prefix"), prefix},
                               {QStringLiteral("oldkey"), QStringLiteral("textkey")}};
            if (vpn)
                object.insert(QStringLiteral("vpn"), QLatin1String(vpn));
            return object;
        };
        // What any vpn other than exactly "on" gives: SIP off with an empty key and RTP all zeros.
        const Calls off{call("dll_setSIPEncryptionConfiguration2", {0, QByteArray("")}),
                        call("dll_setRTPEncryptionConfiguration", {0, 0, 0, 0, 0, 0, 0})};

        // "123-456-789" reaches the engine as 456, 123, 789. RTP then adds 1 and the prefix groups
        // 222, 333, 111, which are the second, third and first groups of "111-222-333".
        QTest::newRow("three groups: second, first, third")
            << members("on", "123-456-789")
            << Calls{call("dll_new_setSIPEncryptionConfiguration", {1, 456, 123, 789}),
                     call("dll_set_new_RTPEncryptionConfiguration", {1, 456, 123, 789, 1, 222, 333, 111})};
        // Two groups use the older calls, with 456, 123 and the same prefix tail.
        QTest::newRow("two groups") << members("on", "123-456")
                                    << Calls{call("dll_setSIPEncryptionConfiguration", {1, 456, 123}),
                                             call("dll_setRTPEncryptionConfiguration",
                                                  {1, 456, 123, 1, 222, 333, 111})};
        // Zero or three dashes make no call at all, even with vpn on.
        QTest::newRow("no dash") << members("on", "123456") << Calls{};
        QTest::newRow("three dashes") << members("on", "123-456-789-012") << Calls{};
        // With newkey "off", RTP is zeroed first, then both text-key calls pass the oldkey bytes.
        QTest::newRow("newkey off: text key")
            << members("on", "off")
            << Calls{call("dll_setRTPEncryptionConfiguration", {0, 0, 0, 0, 0, 0, 0}),
                     call("dll_setSIPEncryptionConfiguration2", {1, QByteArray("textkey")}),
                     call("dll_setRTPEncryptionConfiguration2", {1, QByteArray("textkey")})};
        QTest::newRow("vpn missing") << members(nullptr, "123-456-789") << off;
        // The vpn value is compared case-sensitively.
        QTest::newRow("vpn in capitals") << members("ON", "123-456-789") << off;
        QTest::newRow("vpn off with newkey off") << members("off", "off") << off;
    }

    void encryptionTable()
    {
        QFETCH(QJsonObject, members);
        QFETCH(Calls, calls);
        FakeEngine engine;
        engine.load();
        configureEncryption(engine, EngineValues::fromReply(replyOf(members)));
        QCOMPARE(engine.calls(), calls);
    }

    void registrationArguments_data()
    {
        QTest::addColumn<QJsonObject>("members");
        QTest::addColumn<QVariantList>("args");
        // " 10000" and "30s" are read as 10000 and 30, so leading spaces are skipped and reading
        // stops at the first non-digit.
        const QJsonObject base{{QStringLiteral("registrarip"), QStringLiteral("sip.example.net")},
                               {QStringLiteral("ip"), QStringLiteral("10.1.2.3")},
                               {QStringLiteral("rereg"), QStringLiteral("600")},
                               {QStringLiteral("rtrp"), QStringLiteral(" 10000")},
                               {QStringLiteral("keep"), QStringLiteral("30s")}};
        const QString uri = QStringLiteral("sip:alice@sip.example.net");
        QJsonObject vpnUdp = base;
        vpnUdp.insert(QStringLiteral("vpn"), QStringLiteral("on"));
        vpnUdp.insert(QStringLiteral("connectiontype"), QStringLiteral("udp"));
        // With vpn on, the proxy is "sip:" followed by the ip; lowercase "udp" sets the last
        // argument to 1.
        QTest::newRow("vpn on, udp") << vpnUdp
                                     << QVariantList{uri,
                                                     uri,
                                                     QStringLiteral("*"),
                                                     QStringLiteral("alice"),
                                                     QStringLiteral("p@ss"),
                                                     QStringLiteral("sip:10.1.2.3"),
                                                     1,
                                                     600,
                                                     10000,
                                                     30,
                                                     1};
        QJsonObject plainTcp = base;
        plainTcp.insert(QStringLiteral("connectiontype"), QStringLiteral("UDP"));
        // Without vpn the proxy is null, and "UDP" gives 0 because the comparison is
        // case-sensitive.
        QTest::newRow("no vpn: no proxy text; UDP in capitals is not udp")
            << plainTcp << QVariantList{uri,
                                        uri,
                                        QStringLiteral("*"),
                                        QStringLiteral("alice"),
                                        QStringLiteral("p@ss"),
                                        QVariant(),
                                        1,
                                        600,
                                        10000,
                                        30,
                                        0};
        // An empty reply leaves the URI as "sip:alice@" and every number at 0, except the seventh
        // argument, which stays 1 in all rows.
        QTest::newRow("empty reply values") << QJsonObject()
                                            << QVariantList{QStringLiteral("sip:alice@"),
                                                            QStringLiteral("sip:alice@"),
                                                            QStringLiteral("*"),
                                                            QStringLiteral("alice"),
                                                            QStringLiteral("p@ss"),
                                                            QVariant(),
                                                            1,
                                                            0,
                                                            0,
                                                            0,
                                                            0};
    }

    void registrationArguments()
    {
        QFETCH(QJsonObject, members);
        QFETCH(QVariantList, args);
        FakeEngine engine;
        engine.load();
        // registerAccount must return the engine's account id unchanged.
        engine.accountIdToReturn = 42;
        QCOMPARE(registerAccount(engine, EngineValues::fromReply(replyOf(members)), QStringLiteral("alice"),
                                 QStringLiteral("p@ss")),
                 42);
        QCOMPARE(engine.calls(), Calls{call("dll_registerAccount", args)});
    }

    void derivedValues()
    {
        // "012-034" has one dash, giving 12 and 34 with the leading zeros dropped and no third
        // key. The 121-character oldkey is cut to 99 bytes, its first character becoming the
        // single byte 0xE9. "-4" keeps its sign, "x" reads as 0, and a missing vpn leaves vpnOn at
        // 0.
        const EngineValues values = EngineValues::fromReply(replyOf(
            {{QStringLiteral("newkey"), QStringLiteral("012-034")},
             {QStringLiteral("prefix"), QStringLiteral("5-6")},
             {QStringLiteral("oldkey"), QString(QString(QChar(0x00E9)) + QString(120, QLatin1Char('k')))},
             {QStringLiteral("size"), QStringLiteral("-4")},
             {QStringLiteral("sprt"), QStringLiteral("x")}}));
        QCOMPARE(values.dashCount, 1);
        QCOMPARE(values.k1, 12);
        QCOMPARE(values.k2, 34);
        QCOMPARE(values.k3, 0); // only with exactly two dashes
        QCOMPARE(values.p1, 5); // "5-6" reads 5 at 0 ("5-6" stops at "-")
        QCOMPARE(values.p2, 0);
        QCOMPARE(values.textKey.size(), 99);
        QCOMPARE(values.textKey.at(0), char(0xE9));
        QCOMPARE(values.size, -4);
        QCOMPARE(values.sprt, 0);
        QCOMPARE(values.vpnOn, 0);
    }

    // Only "2", "0" and "3" have texts; any other status, or none, gives a null string.
    void rejectedStatusTexts()
    {
        QCOMPARE(rejectedStatusText(QStringLiteral("2")), QStringLiteral("Inactive Brand Pin"));
        QCOMPARE(rejectedStatusText(QStringLiteral("0")), QStringLiteral("Inactive Brand Pin"));
        QCOMPARE(rejectedStatusText(QStringLiteral("3")), QStringLiteral("Wrong Brand Pin"));
        QVERIFY(rejectedStatusText(QString()).isNull());
        QVERIFY(rejectedStatusText(QStringLiteral("4")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestEngineValues)
#include "tst_enginevalues.moc"
