// The engine library's registration, its refreshes, its behaviour when the network goes and comes
// back, and its shutdown, against a real Kamailio registrar.
#include "EngineHarness.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <QUdpSocket>
#include <thread>
#include <vector>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace EngineHarness;

namespace {

// Alice and AlicePassword are the only account the registrar is started with in initTestCase, and
// registerAlice uses them by default.
const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("wonderland7");

} // namespace

class EngineRegistrationTest : public QObject
{
    Q_OBJECT

private:
    Recorder& recorder() { return Recorder::instance(); }

    int registerAlice(quint16 port, const QString& password = AlicePassword, int expiry = 60, bool udp = true,
                      const QString& proxy = QString(), const QString& domain = QStringLiteral("127.0.0.1"))
    {
        const QString uri = QStringLiteral("sip:%1@%2").arg(Alice, domain) +
                            (proxy.isNull() ? QStringLiteral(":%1").arg(port) : QString());
        return m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, password, proxy, 1, expiry, 0,
                                         30, udp ? 1 : 0);
    }

    // The unique_ptrs are destroyed in reverse order, so the engine goes before the registrar and
    // the registrar before the environment whose folders it uses.
    std::unique_ptr<Environment> m_environment;
    std::unique_ptr<Registrar> m_registrar;
    std::unique_ptr<EngineLibrary> m_engine;

private Q_SLOTS:
    // Runs once for the whole case: one registrar and one loaded library serve every test. The
    // registration callback is set before any init, so every status reaches the Recorder.
    void initTestCase()
    {
        m_environment = std::make_unique<Environment>();
        m_registrar = std::make_unique<Registrar>(m_environment->work() + QStringLiteral("/kamailio"));
        QVERIFY2(m_registrar->start({{Alice, AlicePassword}}), qPrintable(m_registrar->log()));
        m_engine = std::make_unique<EngineLibrary>(enginePath());
        QVERIFY2(m_engine->load(), qPrintable(m_engine->errorString()));
        m_engine->setRegStateCallback(&recordRegState);
        QVERIFY(m_engine->has("dll_version"));
    }

    // The Recorder is cleared first, so each test's waits see only its own statuses. Several tests
    // shut the engine down themselves and then init it again, and cleanup still calls shutdown
    // afterwards.
    void init()
    {
        recorder().clear();
        m_engine->init(4, 0);
    }

    void cleanup() { m_engine->shutdown(); }

    // Checks run after the engine has stopped and the registrar is reset: the engine must leave no
    // files under home and none of its folders.
    void cleanupTestCase()
    {
        m_engine->shutdown();
        m_registrar.reset();
        QCOMPARE(m_environment->filesUnderHome(), QStringList());
        QCOMPARE(m_environment->engineFoldersLeft(), QStringList());
    }

    // The challengePort column selects the registrar's second port for the row where a wrong
    // password is answered with 401 instead of 403.
    void reportsTheRegistrarsAnswer_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("challengePort");
        QTest::addColumn<bool>("udp");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("status");

        QTest::newRow("accepted over UDP") << AlicePassword << false << true << Alice << 200;
        QTest::newRow("accepted over TCP") << AlicePassword << false << false << Alice << 200;
        QTest::newRow("wrong password refused") << QStringLiteral("guess") << false << true << Alice << 403;
        QTest::newRow("wrong password challenged again")
            << QStringLiteral("guess") << true << true << Alice << 401;
        QTest::newRow("unknown user")
            << QStringLiteral("any") << false << true << QStringLiteral("mallory") << 404;
    }

    void reportsTheRegistrarsAnswer()
    {
        QFETCH(QString, password);
        QFETCH(bool, challengePort);
        QFETCH(bool, udp);
        QFETCH(QString, user);
        QFETCH(int, status);

        const quint16 port = challengePort ? m_registrar->challengePort() : m_registrar->port();
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(port);
        const int accountId = m_engine->registerAccount(uri, uri, QStringLiteral("*"), user, password,
                                                        QString(), 1, 60, 0, 30, udp);
        QVERIFY(accountId > 0);
        // On failure the message gives only how many statuses were seen, not their values.
        QVERIFY2(recorder().waitForRegistration(status, 10000),
                 qPrintable(QStringLiteral("statuses seen: %1").arg(recorder().registrations().size())));
        // The extra 300 ms lets any later report arrive. The check that follows then requires that
        // every status equals the expected one, so a 401 row that also reported 200 or 403 fails.
        QTest::qWait(300);
        const auto statuses = recorder().registrations();
        QVERIFY(std::all_of(statuses.begin(), statuses.end(), [&](int s) { return s == status; }));
    }

    // A TCP registration (last argument 0) to a port from freePort must be reported as 503 within
    // 10 s.
    void reportsARefusedTcpConnection()
    {
        const quint16 closed = freePort(true);
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(closed);
        m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword, QString(), 1, 60, 0,
                                  30, 0);
        QVERIFY(recorder().waitForRegistration(503, 10000));
    }

    // The domain "quarn.invalid" cannot resolve, so a 200 here proves the REGISTER went through
    // the proxy.
    void registersThroughTheProxy()
    {
        // The registrar's name does not resolve: only the proxy can carry the REGISTER.
        registerAlice(m_registrar->port(), AlicePassword, 60, true,
                      QStringLiteral("sip:127.0.0.1:%1").arg(m_registrar->port()),
                      QStringLiteral("quarn.invalid"));
        QVERIFY(recorder().waitForRegistration(200, 10000));
    }

    // With a 2-second expiry the engine has to keep re-registering. The second wait, with its
    // extra argument, looks for further 200 reports within 8 s.
    void reportsEveryRefresh()
    {
        registerAlice(m_registrar->port(), AlicePassword, 2);
        QVERIFY(recorder().waitForRegistration(200, 5000));
        QVERIFY(recorder().waitForRegistration(200, 8000, 3));
    }

    // The route is restored before `lost` is checked. QVERIFY returns on failure, so checking
    // first could leave the namespace without a default route for later tests.
    void renewsTheRegistrationWhenTheNetworkReturns()
    {
        if (!privateNetwork())
            QSKIP("needs a network namespace of its own (run as root with unshare)");
        registerAlice(m_registrar->port());
        QVERIFY(recorder().waitForRegistration(200, 5000));

        recorder().clear();
        QVERIFY(setDefaultRoute(false));
        const bool lost = recorder().waitForRegistration(503, 5000);
        QTest::qWait(1000);
        // The snapshot is taken a second after the 503, so any per-retry reports in that second
        // would show up in whileLost.
        const auto whileLost = recorder().registrations();
        QVERIFY(setDefaultRoute(true));
        QVERIFY(lost);
        // The phone hears of the loss once ("Connection is lost"), not once per retry.
        QCOMPARE(whileLost, std::vector<int>{503});

        recorder().clear();
        // The timer starts just after the route returns. The new 200 must come within 2 s, not
        // after a full retry period.
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        QVERIFY(recorder().waitForRegistration(200, 5000));
        QVERIFY2(sinceReturn.elapsed() <= 2000, qPrintable(QString::number(sinceReturn.elapsed())));
    }

    // The engine is started while the route is already down, so its first registration attempt
    // fails. As above, the route is restored before the result is verified.
    void registersOnceTheNetworkAppears()
    {
        if (!privateNetwork())
            QSKIP("needs a network namespace of its own (run as root with unshare)");
        m_engine->shutdown();
        QVERIFY(setDefaultRoute(false));
        m_engine->init(4, 0);
        registerAlice(m_registrar->port());
        const bool refused = recorder().waitForRegistration(503, 3000);
        QVERIFY(setDefaultRoute(true));
        QVERIFY(refused);
        QVERIFY(recorder().waitForRegistration(200, 3000));
    }

    // Keep-alives are counted as datagrams that are empty after trimming whitespace. Non-blank
    // datagrams, such as REGISTER retransmissions, are ignored.
    void keepsTheRegistrarPathAliveAtTheGivenInterval()
    {
        // A silent registrar: what arrives besides REGISTER retransmissions are keep-alives.
        QUdpSocket silent;
        QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
        int keepAlives = 0;
        connect(&silent, &QUdpSocket::readyRead, this, [&] {
            while (silent.hasPendingDatagrams()) {
                // The buffer is left uninitialized because readDatagram overwrites it with the
                // whole datagram.
                QByteArray datagram(int(silent.pendingDatagramSize()), Qt::Uninitialized);
                silent.readDatagram(datagram.data(), datagram.size());
                if (datagram.trimmed().isEmpty())
                    ++keepAlives;
            }
        });
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(silent.localPort());
        // The second-to-last argument here is 1 where other tests pass 30. The 3.5 s wait below
        // therefore expects at least two keep-alives, which leaves a margin for timing.
        m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword, QString(), 1, 60, 0, 1,
                                  1);
        // qWait runs the event loop, which is what delivers readyRead to the counting lambda.
        QTest::qWait(3500);
        QVERIFY2(keepAlives >= 2, qPrintable(QString::number(keepAlives)));
    }

    void shutsDownPromptly_data()
    {
        QTest::addColumn<bool>("registrarGone");
        QTest::newRow("registrar reachable") << false;
        QTest::newRow("registrar gone") << true;
    }

    // A spare registrar is used so that the "registrar gone" row can stop it without disturbing
    // m_registrar for the tests that follow. The spare is destroyed when the function returns.
    void shutsDownPromptly()
    {
        QFETCH(bool, registrarGone);
        Registrar spare(m_environment->work() + QStringLiteral("/spare-kamailio"));
        QVERIFY(spare.start({{Alice, AlicePassword}}));
        registerAlice(spare.port());
        QVERIFY(recorder().waitForRegistration(200, 5000));
        if (registrarGone)
            spare.stop();

        // The Recorder is cleared just before shutdown, so any status reported by the
        // un-registration lands in the empty list compared below.
        recorder().clear();
        QElapsedTimer timer;
        timer.start();
        m_engine->shutdown();
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        // Leaving is not a lost connection: the phone hears nothing from the un-registration.
        QCOMPARE(recorder().registrations(), std::vector<int>());

        // Started again after a shutdown, the engine works as before.
        m_engine->init(4, 0);
        recorder().clear();
        registerAlice(m_registrar->port());
        QVERIFY(recorder().waitForRegistration(200, 5000));
    }

    // The helper runs in its own process with its own TMPDIR. It must print "registered", exit
    // normally with code 0 within 30 s, and leave no folder, hidden ones included, in that
    // directory.
    void hostThatNeverShutsDownStillEndsCleanly()
    {
        // Its own temporary folder, so that only its engine folder is looked for.
        const QString tmp = m_environment->work() + QStringLiteral("/exit-helper-tmp");
        QVERIFY(QDir().mkpath(tmp));
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), tmp);
        helper.setProcessEnvironment(environment);
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(m_registrar->port());
        helper.start(QStringLiteral(QUARN_EXIT_HELPER_PATH), {enginePath(), uri, Alice, AlicePassword});
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(helper.readAllStandardOutput()).trimmed(), QStringLiteral("registered"));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(QDir(tmp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void startsFromTwoThreadsAtOnceMakeOneEngine()
    {
        // Each start replaces the one before: whatever the interleaving, one engine runs, and
        // shutting it down leaves no folder behind.
        m_engine->shutdown();
        // Four threads call init concurrently. After the joins, a registration must still succeed
        // and the single shutdown must leave no engine folders.
        std::vector<std::thread> hosts;
        for (int i = 0; i < 4; ++i)
            hosts.emplace_back([this] { m_engine->init(4, 0); });
        for (std::thread& host : hosts)
            host.join();
        QVERIFY(registerAlice(m_registrar->port()) > 0);
        QVERIFY(recorder().waitForRegistration(200, 10000));
        m_engine->shutdown();
        QCOMPARE(m_environment->engineFoldersLeft(), QStringList());
    }

    // Given a folder by the phone (as the phone gives it the one in its runtime folder), the engine
    // makes its private folder there and not under TMPDIR, and removes it at shutdown.
    void thePrivateFolderGoesWhereThePhoneSays()
    {
        m_engine->shutdown();
        const QString given = m_environment->work() + QStringLiteral("/runtime/quarn-engine");
        QVERIFY(QDir().mkpath(given));
        // The folder is set on this second handle before load; the engine started next through
        // m_engine is then expected to use it.
        EngineLibrary phone(enginePath()); // the library already in the process, loaded by the phone
        phone.setTemporaryFolder(given);
        QVERIFY(phone.load());
        m_engine->init(4, 0);
        QVERIFY(registerAlice(m_registrar->port()) > 0);
        QVERIFY(recorder().waitForRegistration(200, 10000));
        // Exactly one quarn-engine-* folder holding engine.log must appear under the given folder,
        // and none under TMPDIR (checked next).
        const QStringList made = QDir(given).entryList({QStringLiteral("quarn-engine-*")}, QDir::Dirs);
        QCOMPARE(made.size(), 1);
        QVERIFY(QFile::exists(given + QLatin1Char('/') + made.first() + QStringLiteral("/engine.log")));
        QCOMPARE(m_environment->engineFoldersLeft(), QStringList());
        m_engine->shutdown();
        QCOMPARE(QDir(given).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());

        // Back to TMPDIR for the tests that follow.
        QLibrary library(enginePath());
        // The export is resolved directly, and passing nullptr sends the engine's folder back to
        // TMPDIR.
        auto setFolder =
            reinterpret_cast<decltype(&::dll_setTemporaryFolder)>(library.resolve("dll_setTemporaryFolder"));
        QVERIFY(setFolder);
        setFolder(nullptr);
    }

    void failedStartIsReported()
    {
        // No private folder can be made: the engine cannot start, and says so.
        m_engine->shutdown();
        // TMPDIR points at a missing folder only for the init call and is restored before any
        // check. A failing QVERIFY therefore cannot leave it changed for later tests.
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_environment->work().toLocal8Bit() + "/no-such-folder");
        recorder().clear();
        m_engine->init(4, 0);
        qputenv("TMPDIR", tmp);
        // The failed start must report exactly one 503. The registration attempted afterwards
        // returns -1 and adds a second 503.
        QVERIFY(
            recorder().waitFor([&] { return recorder().registrations() == std::vector<int>{503}; }, 2000));
        QCOMPARE(registerAlice(m_registrar->port()), -1);
        QVERIFY(recorder().waitFor(
            [&] {
                return recorder().registrations() == std::vector<int>{503, 503};
            },
            2000));
    }

    void writesNothingToStandardOutput()
    {
        // Buffered output is flushed before stdout is redirected, so nothing written earlier lands
        // in the capture file.
        std::fflush(stdout);
        const QString capture = m_environment->work() + QStringLiteral("/stdout.txt");
        const int saved = ::dup(STDOUT_FILENO);
        const int file = ::open(capture.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDOUT_FILENO);

        // A wrong password drives the refusal path (403). Shutdown and init also run while stdout
        // points at the file, so their output would be caught too.
        registerAlice(m_registrar->port(), QStringLiteral("guess"));
        const bool refused = recorder().waitForRegistration(403, 5000);
        m_engine->shutdown();
        m_engine->init(4, 0);

        // Stdout is flushed and restored before any check, because a failing QVERIFY returns and
        // would otherwise leave the test's output going to the file.
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ::close(file);
        QVERIFY(refused);
        QFile output(capture);
        QVERIFY(output.open(QIODevice::ReadOnly));
        // Any byte the engine wrote to stdout during the redirected span makes this comparison
        // fail.
        QCOMPARE(output.readAll(), QByteArray());
    }
};

QUARN_INTEGRATION_MAIN(EngineRegistrationTest)

#include "tst_engine_registration.moc"
