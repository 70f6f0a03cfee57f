// The phone window on the real engine library, registered at a Kamailio registrar, calling a SIPp
// peer through the window's own controls: the dial pad, call, the line buttons for hold and
// retrieve, end, and the Close button that writes the files; and, signed in to a service that asks
// for encryption, an encrypted call to an echo line with its mark on the display.
#include "EngineHarness.h"
#include "PhoneWindowRig.h"
#include "WidgetShots.h"
#include "contacts/ContactFile.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineLibrary.h"
#include "history/CallLogFile.h"
#include "ui/controls/CKivLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

using namespace EngineHarness;

namespace {
const QString Alice = QStringLiteral("alice");
constexpr int kCallTimeoutMs = 10000;

// Every registration status the engine reports, whatever thread it comes on.
class RegistrationRecorder : public RegistrationStateSink
{
public:
    QList<int> statuses;
    void onRegistrationState(int sipStatus) override
    {
        QMetaObject::invokeMethod(
            qApp, [this, sipStatus] { statuses << sipStatus; }, Qt::QueuedConnection);
    }
};

QJsonObject replyDialling(quint16 peerPort)
{
    // The peer stands in for the service's registrar: every dialled number goes to it.
    QJsonObject reply = acceptingReply();
    reply.insert(QStringLiteral("registrarip"), QStringLiteral("127.0.0.1:%1").arg(peerPort));
    // The test bed's registrar speaks no TLS: calls stay in clear.
    reply.insert(QStringLiteral("vpn"), QStringLiteral("off"));
    return reply;
}

// What a saved account's sign-in gets from the service: the registrar, the transport and the
// encryption as asked.
QJsonObject signInReply(const QString& registrar, const QString& proxy, bool encrypted)
{
    return QJsonObject{
        {QStringLiteral("status"), QStringLiteral("1")},
        {QStringLiteral("registrarip"), registrar},
        {QStringLiteral("ip"), proxy},
        {QStringLiteral("connectiontype"), QStringLiteral("udp")},
        {QStringLiteral("size"), QStringLiteral("6")},
        {QStringLiteral("sprt"), QStringLiteral("0")},
        {QStringLiteral("rereg"), QStringLiteral("300")},
        {QStringLiteral("rtrp"), QStringLiteral("0")},
        {QStringLiteral("keep"), QStringLiteral("30")},
        {QStringLiteral("vpn"), encrypted ? QStringLiteral("on") : QStringLiteral("off")},
        {QStringLiteral("newkey"), encrypted ? QStringLiteral("123-456-789") : QStringLiteral("off")},
        {QStringLiteral("prefix"), encrypted ? QStringLiteral("111-222-333") : QString()},
        {QStringLiteral("header"), QStringLiteral("Quarn Talk")},
        {QStringLiteral("footer"), QStringLiteral("Support 24/7")}};
}
} // namespace

class PhoneWindowCallsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_bed = std::make_unique<CallTestBed>();
        const QString failure = m_bed->start({Alice, QStringLiteral("wonderland7")});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void cleanupTestCase()
    {
        if (m_bed)
            m_bed->stop();
    }

    void callThroughTheWindow()
    {
        RtpSink sink;
        std::unique_ptr<SippPeer> peer = m_bed->answeringPeer(sink);
        QVERIFY(peer);

        PhoneWindowWorld world(&m_bed->engine(), replyDialling(peer->port()));
        EngineCallbacks::QueueAttachment route(world.callEvents);
        CKivSoftPhoneDlg window(world.model, world.services(nullptr, nullptr, /*ownTimers=*/true));
        StartupAccount account = PhoneWindowWorld::aliceAccount();
        account.password = QStringLiteral("wonderland7");
        account.accountId = m_bed->accountId();
        window.open(account);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto text = [&](const char* name) {
            return window.findChild<QLabel*>(QLatin1String(name))->text();
        };
        const auto click = [&](const char* name) {
            QTest::mouseClick(window.findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
        };
        QCOMPARE(text("statusLabel"), QStringLiteral("Ready : alice"));
        saveWidgetShots(window, QStringLiteral("window-idle"));

        click("dialKey0");  // 1
        click("dialKey10"); // 0
        click("dialKey10"); // 0
        QCOMPARE(text("numberLabel"), QStringLiteral("100"));
        click("callButton");
        QTRY_COMPARE_WITH_TIMEOUT(text("statusLabel"), QStringLiteral("Connected..."), kCallTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(text("callTimerLabel"), QStringLiteral("00:00:01"), kCallTimeoutMs);
        saveWidgetShots(window, QStringLiteral("window-in-call"));

        // Line 2 puts the call on hold; line 1 takes it back.
        click("lineButton2");
        QTRY_VERIFY_WITH_TIMEOUT(
            peer->messages().indexOf(QLatin1String("ACK sip:"),
                                     peer->messages().indexOf(QLatin1String("a=sendonly"))) > 0,
            kCallTimeoutMs);
        QCOMPARE(window.findChild<QWidget*>(QStringLiteral("lineButton1"))->toolTip(),
                 QStringLiteral("ON HOLD"));
        saveWidgetShots(window, QStringLiteral("window-on-hold"));
        click("lineButton1");
        QTRY_VERIFY_WITH_TIMEOUT(
            peer->messages().indexOf(QLatin1String("a=sendrecv"),
                                     peer->messages().indexOf(QLatin1String("a=sendonly"))) > 0,
            kCallTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(text("statusLabel"), QStringLiteral("Connected..."), kCallTimeoutMs);

        click("endButton");
        QTRY_COMPARE_WITH_TIMEOUT(world.recentCalls.log().count(CallCategory::Dialed), 1, kCallTimeoutMs);
        QCOMPARE(peer->waitForExit(5000), 0);
        QCOMPARE(world.recentCalls.log().entry(CallCategory::Dialed, 0).number, QStringLiteral("100"));

        // Close, OK: the files are written and the engine is shut down.
        click("closeButton");
        QVERIFY(!window.isVisible());
        for (const QString& name :
             {QString(accountFileName), QString(contactFileName), QString(callLogFileName)})
            QVERIFY2(QFile::exists(world.data.filePath(name)), qPrintable(name));
    }

    // A service that asks for encryption: the saved account signs in over TLS to the service's proxy
    // (a CA of the run's own), and a call to the encrypted echo line connects with SRTP and shows
    // "Encrypted" on the display. Its sign-in replaces the test bed's account, like the one below.
    void encryptedSignInAndCallShowTheMark()
    {
        const QString work = m_bed->environment().work();
        TestCertificates certificates;
        QVERIFY(certificates.make(work + QStringLiteral("/certificates")));
        Registrar proxy(work + QStringLiteral("/kamailio-tls"));
        proxy.enableTls(certificates.certificate(QStringLiteral("localhost")),
                        certificates.key(QStringLiteral("localhost")));
        QVERIFY2(proxy.start({{Alice, QStringLiteral("wonderland7")}}), qPrintable(proxy.log()));
        SippPeer echo(work + QStringLiteral("/sipp-srtp"));
        QVERIFY(echo.startServer(QStringLiteral("uas-srtp-echo.xml"), {}, {QStringLiteral("-rtp_echo")}));
        m_bed->engine().setTrustedCaFile(certificates.ca());

        // The echo line stands in for the service's registrar domain, as above.
        PhoneWindowWorld world(&m_bed->engine());
        world.provisioning.answer(signInReply(QStringLiteral("127.0.0.1:%1").arg(echo.port()),
                                              QStringLiteral("localhost:%1").arg(proxy.tlsPort()), true));
        world.loginDialog.attempted = false;
        RegistrationRecorder registrations;
        EngineCallbacks::RegistrationAttachment registrationRoute(registrations);
        EngineCallbacks::QueueAttachment callRoute(world.callEvents);
        CKivSoftPhoneDlg window(world.model, world.services(nullptr, nullptr, /*ownTimers=*/true));
        StartupAccount account = PhoneWindowWorld::aliceAccount();
        account.password = QStringLiteral("wonderland7");
        account.autoLoginPending = true;
        window.open(account);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(registrations.statuses.contains(200), kCallTimeoutMs);
        const auto text = [&](const char* name) {
            return window.findChild<QLabel*>(QLatin1String(name))->text();
        };
        const auto click = [&](const char* name) {
            QTest::mouseClick(window.findChild<QAbstractButton*>(QLatin1String(name)), Qt::LeftButton);
        };

        click("dialKey0");  // 1
        click("dialKey10"); // 0
        click("dialKey10"); // 0
        click("callButton");
        QTRY_COMPARE_WITH_TIMEOUT(text("statusLabel"), QStringLiteral("Connected..."), kCallTimeoutMs);
        QCOMPARE(text("encryptionLabel"), QStringLiteral("Encrypted"));
        QTRY_COMPARE_WITH_TIMEOUT(text("callTimerLabel"), QStringLiteral("00:00:01"), kCallTimeoutMs);
        QCOMPARE(text("statusLabel"), QStringLiteral("Connected...")); // the echoed SRTP decrypts
        saveWidgetShots(window, QStringLiteral("window-encrypted-call"));
        QVERIFY2(proxy.log().contains(QStringLiteral("received INVITE over tls")), qPrintable(proxy.log()));
        QVERIFY(echo.messages().contains(QStringLiteral("a=crypto:")));

        click("endButton");
        QCOMPARE(echo.waitForExit(10000), 0);
        QTRY_VERIFY_WITH_TIMEOUT(text("encryptionLabel").isEmpty(), kCallTimeoutMs);
        m_bed->engine().shutdown();
    }

    // Signing in as a saved account does: the provisioning exchange, the engine set up from the
    // reply and the account registered at the registrar, all from the window's opening. Last: its
    // engine set-up replaces the test bed's account, whose id the tests above call on.
    void automaticSignInRegisters()
    {
        PhoneWindowWorld world(&m_bed->engine());
        world.provisioning.answer(
            signInReply(QStringLiteral("127.0.0.1:%1").arg(m_bed->registrar().port()), QString(), false));
        world.loginDialog.attempted = false; // the saved account signs in without the dialog
        RegistrationRecorder registrations;
        EngineCallbacks::RegistrationAttachment route(registrations);
        CKivSoftPhoneDlg window(world.model, world.services());
        StartupAccount account = PhoneWindowWorld::aliceAccount();
        account.password = QStringLiteral("wonderland7");
        account.autoLoginPending = true;
        window.open(account);

        QCOMPARE(world.provisioning.pins, QStringList{account.brandPin});
        QTRY_VERIFY_WITH_TIMEOUT(registrations.statuses.contains(200), kCallTimeoutMs);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("statusLabel"))->text(),
                 QStringLiteral("Ready : alice"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("captionLabel"))->text(),
                 QStringLiteral("Quarn Talk"));
    }

private:
    std::unique_ptr<CallTestBed> m_bed;
};

int main(int argc, char** argv)
{
    EngineHarness::enterPrivateNetwork(argc, argv);
    QApplication app(argc, argv);
    PhoneWindowCallsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_phonewindow_calls.moc"
