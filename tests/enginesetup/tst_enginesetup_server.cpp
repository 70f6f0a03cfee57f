/*
 * Runs both EngineSetup sequences against a local provisioning server process over HTTPS, through
 * a real CurlHttpClient that trusts a given CA file. initTestCase starts the server once and gives
 * it three pins, two accepting and one rejected. Each test then builds its own client, prompter,
 * engine and data folder while sharing that server, whose request count grows across the tests.
 * The last test swaps the FakeEngine for an EngineLibrary that loads a test shared object. That
 * object logs each call it receives to a file named by an environment variable.
 */
#include "engine/EngineCallbacks.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineSetup.h"
#include "net/CurlHttpClient.h"
#include "provisioning/ProvisioningExchange.h"

#include "FakeEngine.h"
#include "ProvisioningServerProcess.h"
#include "ScriptedPrompter.h"
#include "SetupDoubles.h"
#include "TempDataFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// The sequences with a real HTTPS client that trusts `caFile`.
struct ServerRig
{
    CurlHttpClient http;
    ScriptedPrompter prompter;
    FakeEngine engine;
    TempDataFolder data;
    // Has no default and is built in the constructor from http, which is declared and therefore
    // constructed first; setup follows it.
    ProvisioningExchange exchange;
    EngineSetup setup{engine, prompter, exchange, data.folder()};

    // The caller picks the CA file, either the server's own or another, to test certificate
    // checking.
    ServerRig(const ProvisioningServerProcess& server, const QString& caFile)
        : http(caFile), exchange(http, prompter, server.httpsUrl())
    {
        engine.load();
    }
};

} // namespace

// Both sequences against the local TLS provisioning server.
class TestEngineSetupServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // A copy of the accepting reply whose status is "2", served for the third pin and shown as
        // "Inactive Brand Pin".
        QJsonObject rejected = acceptingReply();
        rejected.insert(QStringLiteral("status"), QStringLiteral("2"));
        m_server.setAccounts(QJsonObject{
            {QStringLiteral("pins"),
             QJsonObject{
                 {QStringLiteral("1234567890"),
                  QJsonObject{{QStringLiteral("members"), acceptingReply()}, {QStringLiteral("pieces"), 2}}},
                 {QStringLiteral("5550001111"), QJsonObject{{QStringLiteral("members"), acceptingReply()}}},
                 {QStringLiteral("4440001111"), QJsonObject{{QStringLiteral("members"), rejected}}}}}});
    }

    void loginThenPhoneWindow()
    {
        ServerRig rig(m_server, m_server.caFile());

        RecordingLoginDialog dialog;
        QCOMPARE(rig.setup.runLoginSequence(dialog), EngineSetup::Outcome::Configured);
        QCOMPARE(rig.engine.callsNamed(QStringLiteral("dll_registerAccount")).size(), 1);

        RecordingPhoneWindow window;
        QCOMPARE(rig.setup.runPhoneWindowSequence(window, dialog), EngineSetup::Outcome::Configured);
        // The request count is shared by all the tests and they run in declaration order, so 1
        // means the phone window sequence sent no request of its own.
        QCOMPARE(m_server.requestCount(), 1); // the window re-read the dialog's reply
        // Still one registration, because the phone window sequence after an attempted login does
        // not register again.
        QCOMPARE(rig.engine.callsNamed(QStringLiteral("dll_registerAccount")).size(), 1);
        QCOMPARE(window.header, QStringLiteral("Quarn Talk"));
        QVERIFY(rig.prompter.shown.isEmpty());
    }

    void automaticLogin_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("outcome");
        QTest::newRow("accepted") << QStringLiteral("5550001111") << int(EngineSetup::Outcome::Configured);
        QTest::newRow("inactive") << QStringLiteral("4440001111") << int(EngineSetup::Outcome::Rejected);
    }

    void automaticLogin()
    {
        QFETCH(QString, pin);
        QFETCH(int, outcome);
        ServerRig rig(m_server, m_server.caFile());
        RecordingLoginDialog dialog;
        dialog.attempted = false;
        RecordingPhoneWindow window;
        window.owned.brandPin = pin;

        // Counted relative to the start, because earlier tests already made requests.
        const int before = m_server.requestCount();
        QCOMPARE(int(rig.setup.runPhoneWindowSequence(window, dialog)), outcome);
        // Waits until the server has recorded the request before its details are read.
        QVERIFY(m_server.waitForRequests(before + 1));
        QCOMPARE(m_server.lastRequestInfo().value(QStringLiteral("pin")).toString(), pin);
        const bool accepted = outcome == int(EngineSetup::Outcome::Configured);
        QCOMPARE(rig.engine.callsNamed(QStringLiteral("dll_registerAccount")).size(), accepted ? 1 : 0);
        QCOMPARE(window.stateShown,
                 accepted ? QStringList{} : QStringList{QStringLiteral("Inactive Brand Pin")});
    }

    void automaticLoginWithTheWrongCertificate()
    {
        // With a CA that does not match the server, no reply arrives and the sequence ends
        // NoReply.
        ServerRig rig(m_server, m_server.otherCaFile());
        RecordingLoginDialog dialog;
        dialog.attempted = false;
        RecordingPhoneWindow window;
        QCOMPARE(rig.setup.runPhoneWindowSequence(window, dialog), EngineSetup::Outcome::NoReply);
        QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Please check your Internet and Re-login")});
        QVERIFY(window.balanceSkipped);
    }

    void automaticLoginThroughTheEngineLibrary()
    {
        // A real shared object with the engine's interface; it exports only part of it and logs
        // every call it receives. It answers the registration from inside the call.
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("engine.log"));
        // Set before the library is loaded so the library can find where to log.
        qputenv("QUARN_TEST_ENGINE_LOG", QFile::encodeName(log));
        EngineLibrary engine(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/TestEngine-complete.so"));
        QVERIFY(engine.load());
        struct Sink : RegistrationStateSink
        {
            // Written by the registration callback and read once the sequence returns.
            std::atomic<int> status{0};
            void onRegistrationState(int sipStatus) override { status = sipStatus; }
        } sink;
        // Attaches the sink so registration states from the library reach it.
        EngineCallbacks::RegistrationAttachment attachment(sink);

        CurlHttpClient http(m_server.caFile());
        ScriptedPrompter prompter;
        TempDataFolder data;
        ProvisioningExchange exchange(http, prompter, m_server.httpsUrl());
        EngineSetup setup(engine, prompter, exchange, data.folder());
        RecordingLoginDialog dialog;
        dialog.attempted = false;
        RecordingPhoneWindow window;
        QCOMPARE(setup.runPhoneWindowSequence(window, dialog), EngineSetup::Outcome::Configured);

        // 42 is the account id the library returns from registration.
        QCOMPARE(window.accountId, std::optional<int>(42));
        QCOMPARE(sink.status.load(), 200);
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Exports the library lacks (encryption, codecs, call callbacks) are never called.
        QCOMPARE(file.readAll(),
                 QByteArray("onRegStateCallback\n"
                            "dll_init 6 5070\n"
                            "dll_registerAccount sip:bob@sip.example.net sip:bob@sip.example.net * bob "
                            "pw2 sip:10.1.2.3 1 600 10000 30 1\n"));
        QVERIFY(prompter.shown.isEmpty());
    }

private:
    // A member of the test object, so the one server outlives every slot.
    ProvisioningServerProcess m_server;
};

QTEST_GUILESS_MAIN(TestEngineSetupServer)
#include "tst_enginesetup_server.moc"
