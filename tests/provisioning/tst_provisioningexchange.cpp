/*
 * Runs ProvisioningExchange over a real HTTPS client against a local provisioning server process,
 * checking both the request it sends and the reply text it returns. A scripted random source fixes
 * the key letters, so the scrambled PIN in the body can be recomputed by XOR. The server records
 * each raw request, together with an info object that holds its own reading of the fields. Server
 * plans vary the shape of the reply, while wrong-CA, wrong-name and absent servers check that a
 * failed send returns empty text without a prompt.
 */
#include "net/CurlHttpClient.h"
#include "provisioning/ProvisioningExchange.h"
#include "provisioning/ProvisioningReply.h"

#include "ProvisioningServerProcess.h"
#include "ScriptedPrompter.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

namespace {

// Draws from a script, then 0.
RandomBelow scripted(QList<quint32> values)
{
    // Each draw takes the next scripted value and returns 0 for good once the script is used up;
    // the assert keeps every value below the bound the exchange asked for.
    return [values](quint32 bound) mutable {
        const quint32 value = values.isEmpty() ? 0 : values.takeFirst();
        Q_ASSERT(value < bound);
        return value;
    };
}

quint32 letterIndex(char letter)
{
    // Maps 'A'..'Z' to 0..25 and 'a'..'z' to 26..51, e.g. 'c' gives 2 + 26 = 28; only letters are
    // expected.
    return letter >= 'a' ? quint32(letter - 'a' + 26) : quint32(letter - 'A');
}

// The draws that make s1 and s2 these letters (s3 becomes "AAAAAAAA").
RandomBelow keyOf(const QByteArray& s1, const QByteArray& s2)
{
    // The first draw is the length minus 4, e.g. 0 for "Abcd" or 3 for "KeyPart", followed by one
    // draw per letter, and then the same for s2. Every later draw is 0, which is why s3 comes out
    // as eight 'A's.
    QList<quint32> values{quint32(s1.size() - 4)};
    for (char c : s1)
        values << letterIndex(c);
    values << quint32(s2.size() - 4);
    for (char c : s2)
        values << letterIndex(c);
    return scripted(values);
}

// The PIN the server knows; its ten digits give ten scrambled bytes.
const QString pin = QStringLiteral("0123456789");

QJsonObject acceptedMembers()
{
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("1")},
                       {QStringLiteral("registrarip"), QStringLiteral("sip.example.net")},
                       {QStringLiteral("vpn"), QStringLiteral("on")},
                       {QStringLiteral("header"), QStringLiteral("Quarn Talk")}};
}

} // namespace

class TestProvisioningExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The second server's certificate names another host, which its construction arguments set
        // up.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QVERIFY2(m_wrongName.start(), qPrintable(m_wrongName.errorString()));
    }

    void init()
    {
        // Every test starts with only the accepted PIN known; unscramblesEveryReplyShape replaces
        // this with its own plan.
        m_server.setAccounts(
            QJsonObject{{QStringLiteral("pins"),
                         QJsonObject{{pin, QJsonObject{{QStringLiteral("members"), acceptedMembers()}}}}}});
    }

    void scramblesWithTheKeyPositions_data()
    {
        QTest::addColumn<QByteArray>("s1");
        QTest::addColumn<QByteArray>("s2");
        // "Abcd" + "WXYZ" is an 8-letter key, shorter than the 10-digit PIN, so digits 8 and 9
        // wrap around to key letters 0 and 1.
        QTest::newRow("8-letter key, reused for the last two digits")
            << QByteArray("Abcd") << QByteArray("WXYZ");
        QTest::newRow("7 + 7 letters") << QByteArray("KeyPart") << QByteArray("zzTOPzz");
        QTest::newRow("5 + 6 letters") << QByteArray("abcde") << QByteArray("QRSTUV");
    }

    void scramblesWithTheKeyPositions()
    {
        QFETCH(QByteArray, s1);
        QFETCH(QByteArray, s2);
        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        ProvisioningExchange exchange(http, prompter, m_server.httpsUrl(), 5000, 10000, keyOf(s1, s2));
        const int before = m_server.requestCount();
        QVERIFY(!exchange.exchange(pin).isEmpty());
        QVERIFY(m_server.waitForRequests(before + 1));

        const QByteArray raw = m_server.lastRawRequest();
        // The body starts after the blank line that ends the headers, four bytes past where
        // "\r\n\r\n" is found.
        const QByteArray body = raw.mid(raw.indexOf("\r\n\r\n") + 4);
        const QByteArray prefix = s1 + '=' + s2 + "&AAAAAAAA=";
        QVERIFY(body.startsWith(prefix));
        const QByteArray scrambled = body.mid(prefix.size());
        QCOMPARE(scrambled.size(), pin.size());
        const QByteArray key = s1 + s2;
        // Each byte is the PIN digit XORed with the key letter at the same index modulo the key
        // length, e.g. '0' (0x30) ^ 'A' (0x41) = 0x71, 'q'. Index s1.size() is the first to use
        // s2.
        QCOMPARE(scrambled[0], char('0' ^ s1[0]));
        QCOMPARE(scrambled[s1.size()], char(pin[s1.size()].toLatin1() ^ s2[0]));
        for (int i = 0; i < pin.size(); ++i) {
            QCOMPARE(scrambled[i], char(pin[i].toLatin1() ^ key[i % key.size()]));
            // A digit's high nibble 3 XORed with a letter's 4..7 gives 4..7 again, so every byte
            // stays within 0x40..0x7f.
            QVERIFY(scrambled[i] >= 0x40 && scrambled[i] <= 0x7f);
        }
        if (key.size() == 8) {
            QCOMPARE(scrambled[8], char('8' ^ key[0]));
            QCOMPARE(scrambled[9], char('9' ^ key[1]));
        }
        // The server's own reading of the body, using the key carried in it, gives back the
        // original PIN.
        QCOMPARE(m_server.lastRequestInfo().value(QStringLiteral("pin")).toString(), pin);
    }

    // Without a scripted source the exchange draws real random keys; three requests must give
    // three different s1+s2 pairs, bodies of the expected shape, and no prompt.
    void makesAFreshKeyForEveryRequest()
    {
        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        ProvisioningExchange exchange(http, prompter, m_server.httpsUrl());
        const QRegularExpression shape(
            QStringLiteral("^[A-Za-z]{4,7}=[A-Za-z]{4,7}&[A-Za-z]{8,10}=[\\x40-\\x7f]{10}$"));
        QSet<QString> keys;
        for (int i = 0; i < 3; ++i) {
            const int before = m_server.requestCount();
            const ProvisioningReply reply = ProvisioningReply::parse(exchange.exchange(pin));
            QCOMPARE(reply.value("registrarip"), QStringLiteral("sip.example.net"));
            QVERIFY(m_server.waitForRequests(before + 1));
            const QJsonObject info = m_server.lastRequestInfo();
            QCOMPARE(info.value(QStringLiteral("pin")).toString(), pin);
            const QByteArray raw = m_server.lastRawRequest();
            QVERIFY(shape.match(QString::fromLatin1(raw.mid(raw.indexOf("\r\n\r\n") + 4))).hasMatch());
            keys << info.value(QStringLiteral("s1")).toString() + info.value(QStringLiteral("s2")).toString();
        }
        // A repeated key would shrink the set below three.
        QCOMPARE(keys.size(), 3);
        QVERIFY(prompter.shown.isEmpty());
    }

    void sendsExactlyTheFixedHeaders()
    {
        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        ProvisioningExchange exchange(http, prompter, m_server.httpsUrl("localhost"));
        const int before = m_server.requestCount();
        exchange.exchange(pin);
        QVERIFY(m_server.waitForRequests(before + 1));
        const QByteArray raw = m_server.lastRawRequest();
        const QByteArray head = raw.left(raw.indexOf("\r\n\r\n"));
        // The head must be exactly these five lines in this order; Content-Length is worked out
        // from the raw request as its total size minus the head and the four-byte blank line.
        const QList<QByteArray> expected{
            "POST / HTTP/1.0", "Host: localhost:" + QByteArray::number(m_server.httpsPort()),
            QByteArray("User-Agent: Mozilla \x05.0"), "Content-Type: application/x-www-form-urlencoded",
            "Content-Length: " + QByteArray::number(raw.size() - head.size() - 4)};
        // Splitting on '\r' counts the lines, so an extra header fails here before the full
        // comparison.
        QCOMPARE(head.split('\r').size(), expected.size());
        QCOMPARE(head, expected.join("\r\n"));
    }

    void unscramblesEveryReplyShape_data()
    {
        QTest::addColumn<QJsonObject>("plan");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("header");
        // Every plan shapes how the server sends its reply, and all of them must decode to the
        // same members; replies that are not JSON, or that run past 64 KiB, parse to nothing.
        QJsonObject members = acceptedMembers();
        QTest::newRow("plain") << QJsonObject{{QStringLiteral("members"), members}} << QStringLiteral("1")
                               << QStringLiteral("Quarn Talk");
        QTest::newRow("zero bytes in the scrambled reply")
            << QJsonObject{{QStringLiteral("members"), members}, {QStringLiteral("zero_bytes"), true}}
            << QStringLiteral("1") << QStringLiteral("Quarn Talk");
        QTest::newRow("two pieces") << QJsonObject{{QStringLiteral("members"), members},
                                                   {QStringLiteral("pieces"), 2}}
                                    << QStringLiteral("1") << QStringLiteral("Quarn Talk");
        QTest::newRow("longer than 1500 bytes") << QJsonObject{{QStringLiteral("members"), members},
                                                               {QStringLiteral("pad_to"), 5000},
                                                               {QStringLiteral("pieces"), 3}}
                                                << QStringLiteral("1") << QStringLiteral("Quarn Talk");
        QTest::newRow("after a delay")
            << QJsonObject{{QStringLiteral("members"), members}, {QStringLiteral("delay"), 0.5}}
            << QStringLiteral("1") << QStringLiteral("Quarn Talk");
        QTest::newRow("error status, body still read")
            << QJsonObject{{QStringLiteral("members"), members}, {QStringLiteral("http_status"), 500}}
            << QStringLiteral("1") << QStringLiteral("Quarn Talk");
        // Removing status here affects only the rows after it, since the rows before already hold
        // their own copies of members.
        members.remove(QStringLiteral("status"));
        QTest::newRow("no status") << QJsonObject{{QStringLiteral("members"), members}} << QString()
                                   << QStringLiteral("Quarn Talk");
        QTest::newRow("not JSON") << QJsonObject{{QStringLiteral("raw"), QStringLiteral("status=1")}}
                                  << QString() << QString();
        // 70000 x's alone exceed 65536 bytes, so the cut falls inside the filler string and leaves
        // the JSON unterminated.
        QTest::newRow("beyond 64 KiB is cut and does not parse")
            << QJsonObject{{QStringLiteral("raw"),
                            QString(QStringLiteral("{\"status\":\"1\",\"filler\":\"") +
                                    QString(70000, QLatin1Char('x')) + QStringLiteral("\"}"))}}
            << QString() << QString();
    }

    void unscramblesEveryReplyShape()
    {
        QFETCH(QJsonObject, plan);
        QFETCH(QString, status);
        QFETCH(QString, header);
        m_server.setAccounts(QJsonObject{{QStringLiteral("pins"), QJsonObject{{pin, plan}}}});
        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        ProvisioningExchange exchange(http, prompter, m_server.httpsUrl());
        const QByteArray text = exchange.exchange(pin);
        QVERIFY(!text.isEmpty());
        const ProvisioningReply reply = ProvisioningReply::parse(text);
        QCOMPARE(reply.value("status"), status);
        QCOMPARE(reply.value("header"), header);
        // vpn comes back "on" exactly in the rows where the reply parsed, which a non-empty header
        // marks.
        QCOMPARE(reply.value("vpn"), header.isEmpty() ? QString() : QStringLiteral("on"));
        QVERIFY(prompter.shown.isEmpty());
    }

    void unknownPinIsWrong()
    {
        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        ProvisioningExchange exchange(http, prompter, m_server.httpsUrl());
        // The server does not know "999" and answers with status 3, which the exchange passes
        // through as text.
        const ProvisioningReply reply = ProvisioningReply::parse(exchange.exchange(QStringLiteral("999")));
        QCOMPARE(reply.value("status"), QStringLiteral("3"));
        QCOMPARE(reply.value("vpn"), QString()); // a missing "vpn" reads as empty: not "on"
    }

    void noReplyIsEmpty_data()
    {
        QTest::addColumn<int>(
            "server"); // 0: good server, wrong CA; 1: certificate for another name; 2: nobody
        QTest::newRow("certificate from another CA") << 0;
        QTest::newRow("certificate for another host name") << 1;
        QTest::newRow("nobody listens") << 2;
    }

    void noReplyIsEmpty()
    {
        QFETCH(int, server);
        // Row 0 trusts the wrong CA for the main server. Rows 1 and 2 trust the wrong-name
        // server's CA, but row 2 never reaches it, since nothing answers on port 1.
        CurlHttpClient http(server == 0 ? m_server.otherCaFile() : m_wrongName.caFile());
        const QByteArray url = server == 0   ? m_server.httpsUrl()
                               : server == 1 ? m_wrongName.httpsUrl()
                                             : QByteArray("https://127.0.0.1:1/");
        ScriptedPrompter prompter;
        // These limits are shorter than the 5000 and 10000 passed above, which keeps the failing
        // rows quick.
        ProvisioningExchange exchange(http, prompter, url, 3000, 5000);
        QCOMPARE(exchange.exchange(pin), QByteArray());
        QVERIFY(prompter.shown.isEmpty()); // a failed send is silent
    }

    void requestThatCannotBeMadeSaysError()
    {
        // A client with default settings; here the address cannot even be made into a request, so
        // the exchange shows one "error" prompt and returns empty text, unlike the silent failed
        // sends above.
        CurlHttpClient http;
        ScriptedPrompter prompter;
        ProvisioningExchange exchange(http, prompter, "not an address");
        QCOMPARE(exchange.exchange(pin), QByteArray());
        QCOMPARE(prompter.shown, QStringList{QStringLiteral("error")});
    }

private:
    ProvisioningServerProcess m_server;
    // The --san argument gives this server's certificate a name other than the one the client
    // connects to.
    ProvisioningServerProcess m_wrongName{{QStringLiteral("--san"), QStringLiteral("DNS:elsewhere.invalid")}};
};

QTEST_GUILESS_MAIN(TestProvisioningExchange)
#include "tst_provisioningexchange.moc"
