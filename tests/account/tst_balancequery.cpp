/*
 * Drives BalanceQuery end to end against a local provisioning server process that answers on both
 * HTTPS and plain HTTP, and checks three things: what the label ends up showing, which message
 * boxes appear, and the exact request that reached the server. A recording label stands in for the
 * balance text, and a scripted prompter records the boxes. Each test builds a fresh
 * CurlHttpClient, prompter, label and query, then compares the server's request count before and
 * after the call to tell whether anything was sent. The accounts are set once in initTestCase and
 * shared by every row.
 */
#include "account/BalanceQuery.h"
#include "net/CurlHttpClient.h"

#include "ProvisioningServerProcess.h"
#include "ScriptedPrompter.h"

#include <QTest>

namespace {

// Keeps what BalanceQuery writes. The text starts as "Balance :", so a test can tell an untouched
// label from one that was set; failures() depends on that exact starting string.
class RecordingLabel : public BalanceLabel
{
public:
    QString text = QStringLiteral("Balance :");
    bool shown = false;

    void setBalanceText(const QString& newText) override { text = newText; }
    void showBalance() override { shown = true; }
};

// Builds one account entry for the server. It holds the password the server expects (empty means
// none is asked for), the body it replies with, and pieces, the number of parts the body is sent
// in. The "split" account uses 2 to check that the query joins the parts.
QJsonObject balance(const QString& password, const QString& body, int pieces = 1)
{
    return QJsonObject{{QStringLiteral("password"), password},
                       {QStringLiteral("body"), body},
                       {QStringLiteral("pieces"), pieces}};
}

// These values are made of characters with a meaning in an address (space, &, =, /, ?, #, %). The
// expected targets in showsTheFigure_data show each one percent-encoded instead of changing the
// address.
const QString oddUser = QStringLiteral("al zz&x=1/../?#");
const QString oddPassword = QStringLiteral("p&w=d/#zz%");
// Plain HTTP carries no password: these accounts are asked for by name only.
const QString oddPlainUser = QStringLiteral("al zz&x=2/../?#");

} // namespace

class TestBalanceQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The server must start before any row runs. Its accounts are registered once here for all
    // tests.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_server.setAccounts(QJsonObject{
            {QStringLiteral("balances"),
             QJsonObject{
                 {QStringLiteral("alice"), balance(QStringLiteral("pw"), QStringLiteral("  12.50\n"))},
                 {QStringLiteral("split"), balance(QStringLiteral("pw"), QStringLiteral("1234.56"), 2)},
                 {QStringLiteral("empty"), balance(QStringLiteral("pw"), QString())},
                 {QStringLiteral("open"), balance(QString(), QStringLiteral("12.50"))},
                 {QStringLiteral("long"), balance(QString(), QString(12000, QLatin1Char('7')))},
                 {oddUser, balance(oddPassword, QStringLiteral("3.00"))},
                 {oddPlainUser, balance(QString(), QStringLiteral("3.00"))}}}});
    }

    void showsTheFigure_data()
    {
        QTest::addColumn<QString>("balanceTemplate"); // %H stands for the plain HTTP port
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target"); // as the server received it
        const QString https = QStringLiteral("https://127.0.0.1/balance?u=u1s1erzzp=pwd");
        const QString alice = QStringLiteral("alice");
        const QString pw = QStringLiteral("pw");

        // The server sends "  12.50\n" and the label shows "12.50". Blanks at both ends are
        // trimmed, and the figure sits between "Balance:" and " USD".
        QTest::newRow("https, blanks trimmed") << https << alice << pw << QStringLiteral("Balance:12.50 USD")
                                               << QStringLiteral("/balance?u=alice&p=pw");
        QTest::newRow("https, figure in two pieces shows whole")
            << https << QStringLiteral("split") << pw << QStringLiteral("Balance:1234.56 USD")
            << QStringLiteral("/balance?u=split&p=pw");
        // An empty body still produces the prefix and suffix with nothing between them, and the
        // label is shown.
        QTest::newRow("https, empty reply")
            << https << QStringLiteral("empty") << pw << QStringLiteral("Balance: USD")
            << QStringLiteral("/balance?u=empty&p=pw");
        QTest::newRow("https, the host again later in the address")
            << QStringLiteral("https://127.0.0.1/balance?u=u1s1erzzp=pwdzzback=127.0.0.1") << alice << pw
            << QStringLiteral("Balance:12.50 USD") << QStringLiteral("/balance?u=alice&p=pw&back=127.0.0.1");
        QTest::newRow("https, values that look like address syntax")
            << https << oddUser << oddPassword << QStringLiteral("Balance:3.00 USD")
            << QStringLiteral("/balance?u=al%20zz%26x%3D1%2F..%2F%3F%23&p=p%26w%3Dd%2F%23zz%25");
        QTest::newRow("plain http, no password in the template")
            << QStringLiteral("http://127.0.0.1:%H/balance?u=u1s1er") << QStringLiteral("open") << QString()
            << QStringLiteral("Balance:12.50 USD") << QStringLiteral("/balance?u=open");
        QTest::newRow("plain http, values that look like address syntax")
            << QStringLiteral("http://127.0.0.1:%H/b?u=u1s1er") << oddPlainUser << QString()
            << QStringLiteral("Balance:3.00 USD") << QStringLiteral("/b?u=al%20zz%26x%3D2%2F..%2F%3F%23");
        // The "long" account replies with 12000 digits. Only the first 10000 reach the label.
        QTest::newRow("plain http, cut at 10000 bytes")
            << QStringLiteral("http://127.0.0.1:%H/b?u=u1s1er") << QStringLiteral("long") << QString()
            << QString(QStringLiteral("Balance:") + QString(10000, QLatin1Char('7')) + QStringLiteral(" USD"))
            << QStringLiteral("/b?u=long");
    }

    void showsTheFigure()
    {
        QFETCH(QString, balanceTemplate);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, text);
        QFETCH(QString, target);
        // The plain HTTP port is known only once the server runs, so %H is filled in here.
        balanceTemplate.replace(QStringLiteral("%H"), QString::number(m_server.httpPort()));
        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        RecordingLabel label;
        BalanceQuery query(http, prompter, label, {m_server.httpsPort(), 5000, 10000});
        // Counting before the call lets the test check that exactly one request went out, with no
        // repeat.
        const int before = m_server.requestCount();

        query.queryBalance(balanceTemplate, user, password);

        QCOMPARE(label.text, text);
        QVERIFY(label.shown);
        QVERIFY(prompter.shown.isEmpty());
        // The server is a separate process, so the test waits for it to record the request before
        // comparing what it saw.
        QVERIFY(m_server.waitForRequests(before + 1));
        QCOMPARE(m_server.requestCount(), before + 1);
        QCOMPARE(m_server.lastRequestInfo().value(QStringLiteral("target")).toString(), target);
        // The server reports the user and password it parsed. Plain HTTP rows expect an empty
        // password because their templates have no p= part.
        QCOMPARE(m_server.lastRequestInfo().value(QStringLiteral("user")).toString(), user);
        QCOMPARE(m_server.lastRequestInfo().value(QStringLiteral("password")).toString(), password);
    }

    // Pins the raw request bytes. The https request is HTTP/1.0, and its Host carries the HTTPS
    // port from the settings, although the template names localhost without a port. The plain
    // request is HTTP/1.1 with a different User-Agent. The extra constructor argument returns 1
    // for any input.
    void requestsGoOutAsFixed()
    {
        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        RecordingLabel label;
        BalanceQuery query(http, prompter, label, {m_server.httpsPort(), 5000, 10000},
                           [](quint32) { return 1u; });
        int before = m_server.requestCount();
        query.queryBalance(QStringLiteral("https://localhost/b?u=u1s1erzzp=pwd"), QStringLiteral("alice"),
                           QStringLiteral("pw"));
        QVERIFY(m_server.waitForRequests(before + 1));
        QCOMPARE(m_server.lastRawRequest(), "GET /b?u=alice&p=pw HTTP/1.0\r\n"
                                            "Host: localhost:" +
                                                QByteArray::number(m_server.httpsPort()) +
                                                "\r\n"
                                                "User-Agent: Mozilla \x05.0\r\n\r\n");

        before = m_server.requestCount();
        // The template has no placeholders, and user and password are empty.
        query.queryBalance(QStringLiteral("http://127.0.0.1:%1/b").arg(m_server.httpPort()), QString(),
                           QString());
        QVERIFY(m_server.waitForRequests(before + 1));
        QVERIFY(m_server.lastRawRequest().contains("\r\nUser-Agent: Firefox 7 - Windows \r\n"));
        QVERIFY(m_server.lastRawRequest().startsWith("GET /b HTTP/1.1\r\n"));
    }

    // Each row gives the template, whether the client trusts the server's certificate authority,
    // the boxes expected in order, and the label's text afterwards.
    void failures_data()
    {
        QTest::addColumn<QString>("balanceTemplate");
        QTest::addColumn<bool>("trustServer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("text"); // the label's text afterwards; shown unless unchanged
        const QString unchanged = QStringLiteral("Balance :");
        // The client checks against another CA file, so TLS fails. No box appears, yet the label
        // is set and shown as for an empty reply.
        QTest::newRow("certificate fails the check")
            << QStringLiteral("https://127.0.0.1/balance?u=u1s1erzzp=pwd") << false << QStringList{}
            << QStringLiteral("Balance: USD");
        // When the server is trusted, failures() points the query at port 1, where nothing
        // listens.
        QTest::newRow("nobody answers on the https port")
            << QStringLiteral("https://127.0.0.1/balance") << true << QStringList{}
            << QStringLiteral("Balance: USD");
        // With no "/" after the host no host is found. The prompter shows the connect message and
        // the label gets "Balalnce:", as it stands.
        QTest::newRow("no \"/\" after the host: no host")
            << QStringLiteral("https://127.0.0.1") << true
            << QStringList{QStringLiteral("Failed in InternetConnect()")} << QStringLiteral("Balalnce:");
        QTest::newRow("a port in the host text is no host")
            << QStringLiteral("https://127.0.0.1:8443/balance") << true
            << QStringList{QStringLiteral("Failed in InternetConnect()")} << QStringLiteral("Balalnce:");
        // A space in the path stops the request before it is sent. The label keeps its starting
        // text and is never shown.
        QTest::newRow("object name that cannot be sent")
            << QStringLiteral("https://127.0.0.1/bal ance") << true
            << QStringList{QStringLiteral("Failed in HttpOpenRequest()")} << unchanged;
        QTest::newRow("empty template")
            << QString() << true << QStringList{QStringLiteral("Error in OpenURL")} << unchanged;
        // The password never travels in the clear, whichever placeholder carries it.
        for (const char* placeholder : {"pwd", "p1w1d", "p1s1d"}) {
            // Whichever of the three password placeholders appears in an http template, the query
            // shows no box and the label reads "Balance: not available".
            QTest::addRow("plain http would carry the password (%s)", placeholder)
                << QStringLiteral("http://127.0.0.1:1/balance?u=u1s1erzzp=%1").arg(QLatin1String(placeholder))
                << true << QStringList{} << QStringLiteral("Balance: not available");
        }
        // An http template without a password is tried, and the failed connection shows a box.
        QTest::newRow("nobody answers on the plain way")
            << QStringLiteral("http://127.0.0.1:1/balance") << true
            << QStringList{QStringLiteral("Received Exception from OpenURL()")} << unchanged;
    }

    void failures()
    {
        QFETCH(QString, balanceTemplate);
        QFETCH(bool, trustServer);
        QFETCH(QStringList, messages);
        QFETCH(QString, text);
        // Only the untrusted row aims the query at the real HTTPS port. That way its failure comes
        // from the certificate and not from a closed port.
        CurlHttpClient http(trustServer ? m_server.caFile() : m_server.otherCaFile());
        ScriptedPrompter prompter;
        RecordingLabel label;
        const bool toServer = !trustServer;
        BalanceQuery query(http, prompter, label, {toServer ? m_server.httpsPort() : 1, 3000, 5000});
        const int before = m_server.requestCount();

        query.queryBalance(balanceTemplate, QStringLiteral("alice"), QStringLiteral("pw"));

        QCOMPARE(prompter.shown, messages);
        QCOMPARE(label.text, text);
        // The label counts as shown exactly when its text differs from the starting "Balance :".
        // Rows that expect unchanged text therefore also check that it was never shown.
        QCOMPARE(label.shown, text != QStringLiteral("Balance :"));
        QCOMPARE(m_server.requestCount(), before); // nothing reached the server
    }

private:
    // One server process serves the whole test case. It is started in initTestCase.
    ProvisioningServerProcess m_server;
};

QTEST_GUILESS_MAIN(TestBalanceQuery)
#include "tst_balancequery.moc"
