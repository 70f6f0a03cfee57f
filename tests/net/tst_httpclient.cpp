/*
 * Exercises CurlHttpClient against two ProvisioningServerProcess instances: a normal one, and one
 * whose certificate carries another host name. The tests check the exact bytes of a POST, bodies
 * streamed in pieces over HTTPS and HTTP, truncation at maxBodyBytes, TLS rejections, the
 * classification of failures, and canConnect. Both servers start once in initTestCase and are
 * shared by every test. Tests that read a balance first call setAccounts on m_server, so each test
 * sets the body it expects.
 */
#include "net/CurlHttpClient.h"

#include "ProvisioningServerProcess.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Builds a server accounts object for user alice with password pw, the body to return and how many
// pieces to send it in; requests match it with /b?u=alice&p=pw.
QJsonObject balanceAccounts(const QString& body, int pieces)
{
    return QJsonObject{
        {QStringLiteral("balances"),
         QJsonObject{{QStringLiteral("alice"), QJsonObject{{QStringLiteral("password"), QStringLiteral("pw")},
                                                           {QStringLiteral("body"), body},
                                                           {QStringLiteral("pieces"), pieces}}}}}};
}

// Nothing listens on this loopback port: connecting is refused at once.
const QByteArray refusedUrl = "https://127.0.0.1:1/";

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        QVERIFY2(m_wrongName.start(), qPrintable(m_wrongName.errorString()));
    }

    void postGoesOutByteExact()
    {
        CurlHttpClient http(m_server.caFile());
        HttpRequest request;
        request.method = "POST";
        request.url = m_server.httpsUrl();
        // The user agent and the body both contain non-printable bytes, so the comparison below
        // proves they go out unchanged.
        request.userAgent = QByteArray("Mozilla \x05.0");
        request.headers << "Content-Type: application/x-www-form-urlencoded";
        request.body = "ab=cd&efg=\x7f\x40";
        // The count taken before the request lets the wait below target exactly this request and
        // not an earlier one.
        const int before = m_server.requestCount();
        const HttpResponse response = http.perform(request);
        QVERIFY2(response.ok(), qPrintable(response.error));
        QVERIFY(m_server.waitForRequests(before + 1));
        // Content-Length 12 is the 10 bytes of "ab=cd&efg=" plus the two raw bytes that follow;
        // the whole request, including header order, must match byte for byte.
        const QByteArray expected = "POST / HTTP/1.0\r\n"
                                    "Host: 127.0.0.1:" +
                                    QByteArray::number(m_server.httpsPort()) +
                                    "\r\n"
                                    "User-Agent: Mozilla \x05.0\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\n"
                                    "Content-Length: 12\r\n\r\n"
                                    "ab=cd&efg=\x7f\x40";
        QCOMPARE(m_server.lastRawRequest(), expected);
    }

    void readsTheBodyAsItArrives_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::addColumn<bool>("secure");
        QTest::newRow("https, one piece") << 1 << true;
        QTest::newRow("https, three pieces") << 3 << true;
        QTest::newRow("http, two pieces") << 2 << false;
    }

    void readsTheBodyAsItArrives()
    {
        QFETCH(int, pieces);
        QFETCH(bool, secure);
        m_server.setAccounts(balanceAccounts(QStringLiteral("  12.50 in three parts\n"), pieces));
        CurlHttpClient http(m_server.caFile());
        HttpRequest request;
        request.url =
            secure ? m_server.httpsUrl("127.0.0.1", "/b?u=alice&p=pw") : m_server.httpUrl("/b?u=alice&p=pw");
        const HttpResponse response = http.perform(request);
        QVERIFY2(response.ok(), qPrintable(response.error));
        QCOMPARE(response.status, 200L);
        QCOMPARE(response.body, QByteArray("  12.50 in three parts\n"));
        QVERIFY(!response.truncated);
    }

    void stopsReadingAtTheLimit()
    {
        // A body of 3000 bytes sent in 3 pieces with a limit of 1000: the response is still ok, is
        // marked truncated and keeps exactly the first 1000 bytes.
        m_server.setAccounts(balanceAccounts(QString(3000, QLatin1Char('9')), 3));
        CurlHttpClient http(m_server.caFile());
        HttpRequest request;
        request.url = m_server.httpsUrl("127.0.0.1", "/b?u=alice&p=pw");
        request.maxBodyBytes = 1000;
        const HttpResponse response = http.perform(request);
        QVERIFY(response.ok());
        QVERIFY(response.truncated);
        QCOMPARE(response.body, QByteArray(1000, '9'));
    }

    void refusesServersThatFailTheCheck_data()
    {
        QTest::addColumn<bool>("wrongCa");
        QTest::newRow("certificate from another CA") << true;
        QTest::newRow("certificate for another host name") << false;
    }

    void refusesServersThatFailTheCheck()
    {
        QFETCH(bool, wrongCa);
        m_server.setAccounts(balanceAccounts(QStringLiteral("5"), 1));
        CurlHttpClient http(wrongCa ? m_server.otherCaFile() : m_wrongName.caFile());
        HttpRequest request;
        request.url = (wrongCa ? m_server : m_wrongName).httpsUrl("127.0.0.1", "/b?u=alice&p=pw");
        const HttpResponse response = http.perform(request);
        QCOMPARE(response.failure, HttpResponse::Failure::Transfer);
        QVERIFY(response.body.isEmpty());
        // canConnect has to refuse the same server that perform rejected.
        QVERIFY(!http.canConnect(request.url, 5000));
    }

    // The enum is stored as an int column. Malformed or non-https URLs must give Address, while a
    // well-formed URL to a closed port gives Transfer.
    void classifiesFailures_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::addColumn<int>("failure");
        QTest::newRow("no host") << QByteArray("https://") << int(HttpResponse::Failure::Address);
        QTest::newRow("other scheme")
            << QByteArray("ftp://127.0.0.1/x") << int(HttpResponse::Failure::Address);
        QTest::newRow("not an address") << QByteArray("balance") << int(HttpResponse::Failure::Address);
        QTest::newRow("nobody listens") << refusedUrl << int(HttpResponse::Failure::Transfer);
    }

    void classifiesFailures()
    {
        QFETCH(QByteArray, url);
        QFETCH(int, failure);
        CurlHttpClient http(m_server.caFile());
        HttpRequest request;
        request.url = url;
        // Keeps the "nobody listens" row from waiting on the default connect timeout.
        request.connectTimeoutMs = 3000;
        QCOMPARE(int(http.perform(request).failure), failure);
    }

    void connectsToAGoodSite()
    {
        CurlHttpClient http(m_server.caFile());
        QVERIFY(http.canConnect(m_server.httpsUrl("localhost"), 5000));
        QVERIFY(!http.canConnect(refusedUrl, 5000));
    }

private:
    ProvisioningServerProcess m_server;
    // Started with a certificate whose subject alternative name is elsewhere.invalid, for the
    // host-name failure case.
    ProvisioningServerProcess m_wrongName{{QStringLiteral("--san"), QStringLiteral("DNS:elsewhere.invalid")}};
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
