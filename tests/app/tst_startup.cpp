/*
 * Drives CKivSoftPhoneApp::initInstance through its startup paths, using doubles for the engine,
 * secrets, prompts, login dialog and phone window, and checks which Ending it reports. A Rig owns
 * one set of doubles plus temporary runtime and data folders. Its run() builds the app from them,
 * calls initInstance and returns ending(). The cases cover a second instance, the login dialog
 * with and without a saved account, and cancelling. They also cover the automatic sign-in, which
 * is kept only if the registration handler sees success before the check delay runs out.
 */
#include "FakeEngine.h"
#include "MemorySecretStore.h"
#include "ScriptedPrompter.h"
#include "StandardErrorCapture.h"
#include "TempDataFolder.h"
#include "app/CKivSoftPhoneApp.h"
#include "app/SingleInstance.h"
#include "enginesetup/PhoneWindowEffects.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "enginesetup/StartupWindows.h"
#include "storage/AccountFile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <thread>

namespace {

// The login dialog double records what it was prefilled with and how often it was shown, and
// returns the preset answer.
class LoginDialogDouble : public StartupLoginDialog
{
public:
    std::optional<LoginOutcome> answer; // nullopt: the user cancels
    int shown = 0;
    QString prefilledBrandPin;
    QString prefilledUserName;

    void prefill(const QString& brandPin, const QString& userName) override
    {
        prefilledBrandPin = brandPin;
        prefilledUserName = userName;
    }

    std::optional<LoginOutcome> exec() override
    {
        ++shown;
        return answer;
    }
};

// The phone window double has two parts. open records the account and runs the opening hook. exec
// runs a local event loop until either the timer fires or startup calls close.
class PhoneWindowDouble : public StartupPhoneWindow
{
public:
    std::optional<StartupAccount> opened;
    std::function<void()> opening;    // what the engine does while the window opens
    int closeAfterMilliseconds = 100; // the user closes the window after this long
    bool closedByStartup = false;
    qint64 ranMilliseconds = 0;

    void open(const StartupAccount& account) override
    {
        opened = account;
        if (opening)
            opening();
    }

    void exec() override
    {
        QElapsedTimer timer;
        timer.start();
        // The single shot quits the loop after closeAfterMilliseconds unless close() quits it
        // first; either way, ranMilliseconds records how long the window stayed open.
        QTimer::singleShot(closeAfterMilliseconds, &m_loop, &QEventLoop::quit);
        m_loop.exec();
        ranMilliseconds = timer.elapsed();
    }

    void close() override
    {
        // This flag tells a close by the startup code apart from the timer that plays the user.
        closedByStartup = true;
        m_loop.quit();
    }

private:
    QEventLoop m_loop;
};

// This effects double does nothing, so the registration handler can report without a real window.
class PhoneWindowEffectsDouble : public PhoneWindowEffects
{
public:
    void showMessage(const QString&) override {}
    void closePhoneWindow() override {}
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    struct Rig
    {
        QTemporaryDir runtime;
        TempDataFolder data;
        MemorySecretStore secrets;
        FakeEngine engine;
        ScriptedPrompter prompter;
        LoginDialogDouble login;
        PhoneWindowDouble window;
        RegistrationFlags flags;
        PhoneWindowEffectsDouble effects;
        // Declared after flags and effects, so both are constructed before the handler that refers
        // to them.
        RegistrationStateHandler registration{flags, effects};
        // The delay before startup checks whether the automatic sign-in registered; tests shorten
        // or lengthen it.
        int checkMilliseconds = 50;

        // The engine answers the registration made while the window opens, from its own thread.
        void answerWhileOpening(const QList<int>& sipStatuses)
        {
            window.opening = [this, sipStatuses] {
                // The thread is joined at once, so the statuses come from a thread other than the
                // test's own but are all delivered before open returns.
                std::thread([this, sipStatuses] {
                    for (int status : sipStatuses)
                        registration.onRegistrationState(status);
                }).join();
            };
        }

        CKivSoftPhoneApp::Ending run()
        {
            CKivSoftPhoneApp app(StartupServices{runtime.path(), data.folder(), secrets, engine, prompter,
                                                 login, window, flags, checkMilliseconds});
            const bool loop = app.initInstance();
            if (loop)
                return CKivSoftPhoneApp::Ending::NotStarted; // initInstance must never ask for a message loop
            return app.ending();
        }

        void saveAccount(const AccountRecord& account)
        {
            // QVERIFY here returns only from saveAccount, so a failed write is recorded as a
            // failure but the calling test goes on.
            QVERIFY(writeAccountFile(data.folder(), account, secrets));
        }
    };

private Q_SLOTS:
    void secondInstanceEndsSilently()
    {
        Rig rig;
        SingleInstance first(rig.runtime.path());
        QVERIFY(first.acquire());
        // Another SingleInstance already holds the lock in the same runtime folder, so startup
        // stops before any dialog, prompt or engine load.
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::SecondInstance);
        QCOMPARE(rig.login.shown, 0);
        QVERIFY(!rig.window.opened);
        QVERIFY(rig.prompter.shown.isEmpty());
        QVERIFY(!rig.engine.isLoaded());
    }

    void noAccountFileShowsAnEmptyLoginDialog()
    {
        Rig rig;
        // The fields are, in order, save password, brand PIN, user name, password, registered user
        // and account id, as the checks on the opened account below show.
        rig.login.answer = LoginOutcome{
            1, QStringLiteral("42"), QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("ann"), 7};
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::PhoneWindowClosed);
        QCOMPARE(rig.login.shown, 1);
        QCOMPARE(rig.login.prefilledBrandPin, QString());
        QCOMPARE(rig.login.prefilledUserName, QString());
        QVERIFY(rig.engine.isLoaded());
        QVERIFY(rig.window.opened);
        const StartupAccount& opened = *rig.window.opened;
        QCOMPARE(opened.savePassword, 1);
        QCOMPARE(opened.brandPin, QStringLiteral("42"));
        QCOMPARE(opened.userName, QStringLiteral("ann"));
        QCOMPARE(opened.password, QStringLiteral("pw"));
        QCOMPARE(opened.registeredUser, QStringLiteral("ann"));
        QCOMPARE(opened.accountId, 7);
        // A sign-in through the dialog is not an automatic one, so no automatic-login check is
        // pending.
        QVERIFY(!opened.autoLoginPending);
        QVERIFY(!rig.flags.autoLoginPending);
        QVERIFY(!rig.window.closedByStartup);
    }

    void unsavedAccountPrefillsBrandPinAndUserNameOnly()
    {
        Rig rig;
        // A file whose first field is 0 but which still holds a password (written by hand or an older
        // version): the password is never offered.
        rig.data.writeFile(accountFileName, QByteArray::fromHex("00000000"
                                                                "fffeff023100"
                                                                "3200"
                                                                "fffeff03620062006200"
                                                                "fffeff03780078007800"));
        // nullopt plays the user cancelling, so the prefill can be read without the window
        // opening.
        rig.login.answer = std::nullopt;
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::LoginCancelled);
        QCOMPARE(rig.login.prefilledBrandPin, QStringLiteral("12"));
        QCOMPARE(rig.login.prefilledUserName, QStringLiteral("bbb"));
    }

    void cancelEndsWithoutWritingTheAccountFile_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("no file") << false;
        QTest::newRow("unsaved account") << true;
    }

    void cancelEndsWithoutWritingTheAccountFile()
    {
        QFETCH(bool, fileExists);
        Rig rig;
        // The fields are save password, brand PIN, user name and password; a 0 first field with an
        // empty password is an unsaved account.
        if (fileExists)
            rig.saveAccount({0, QStringLiteral("3"), QStringLiteral("cy"), QString()});
        // The bytes before the run are compared with those after, so any change made during the
        // cancelled start would show.
        const QByteArray before = rig.data.readFile(accountFileName);
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::LoginCancelled);
        QVERIFY(!rig.window.opened);
        QCOMPARE(rig.data.readFile(accountFileName), before);
        QCOMPARE(QFile::exists(rig.data.filePath(accountFileName)), fileExists);
    }

    void savedAccountSkipsTheLoginDialog()
    {
        Rig rig;
        rig.saveAccount({1, QStringLiteral("77"), QStringLiteral("dee"), QStringLiteral("secret")});
        // A single 200 from the engine counts as registered, so the automatic sign-in is kept.
        rig.answerWhileOpening({200});
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::PhoneWindowClosed);
        QCOMPARE(rig.login.shown, 0);
        QVERIFY(rig.window.opened);
        QCOMPARE(rig.window.opened->savePassword, 1);
        QCOMPARE(rig.window.opened->brandPin, QStringLiteral("77"));
        QCOMPARE(rig.window.opened->userName, QStringLiteral("dee"));
        QCOMPARE(rig.window.opened->password, QStringLiteral("secret"));
        // autoLoginPending marks an account opened from the saved file rather than through the
        // dialog.
        QVERIFY(rig.window.opened->autoLoginPending);
        // The phone window's sign-in loads the engine, once the window is on screen.
        QVERIFY(!rig.engine.isLoaded());
        QVERIFY(!rig.window.closedByStartup);
        // savePassword stays 1 because nothing rewrote the account after the successful
        // registration.
        QCOMPARE(readAccountFile(rig.data.folder(), rig.secrets).savePassword, 1);
    }

    void automaticLoginHoldsOnceRegistered_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("kept");
        // Only a success seen at some point keeps the sign-in, and a later 408 does not undo it; a
        // 408 or 404 alone, or no answer at all, does not count.
        QTest::newRow("registered") << QList<int>{200} << true;
        QTest::newRow("registered, a refresh timed out") << QList<int>{200, 408} << true;
        QTest::newRow("timed out") << QList<int>{408} << false;
        QTest::newRow("not found") << QList<int>{404} << false;
        QTest::newRow("no answer") << QList<int>{} << false;
    }

    void automaticLoginHoldsOnceRegistered()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, kept);
        Rig rig;
        // The check at 200 ms comes well before the window would close at 1000 ms, so a failed
        // sign-in is ended by startup, not by the user.
        rig.checkMilliseconds = 200;
        rig.window.closeAfterMilliseconds = 1000;
        rig.saveAccount({1, QStringLiteral("77"), QStringLiteral("dee"), QStringLiteral("secret")});
        rig.answerWhileOpening(answers);
        QCOMPARE(rig.run(), kept ? CKivSoftPhoneApp::Ending::PhoneWindowClosed
                                 : CKivSoftPhoneApp::Ending::AutoLoginNotRegistered);
        QCOMPARE(rig.window.closedByStartup, !kept);
        // A sign-in that did not register leaves the file with savePassword 0.
        QCOMPARE(readAccountFile(rig.data.folder(), rig.secrets).savePassword, kept ? 1 : 0);
    }

    void automaticLoginNotRegisteredInTwoSecondsIsForgotten()
    {
        Rig rig;
        // No statuses are delivered in this case, so the check at 2000 ms finds nothing
        // registered.
        rig.checkMilliseconds = 2000;
        rig.saveAccount({1, QStringLiteral("77"), QStringLiteral("dee"), QStringLiteral("secret")});
        rig.window.closeAfterMilliseconds = 10000;
        StandardErrorCapture errors;
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::AutoLoginNotRegistered);
        // The end is told: nobody asked for it.
        QCOMPARE(errors.text(),
                 QByteArray("quarn: ending: the automatic sign-in did not register within 2000 ms\n"));
        QVERIFY(rig.window.closedByStartup);
        // The bounds show that the window stayed for about the 2000 ms check, with room for a slow
        // machine, and was not left open for the 10000 ms close.
        QVERIFY(rig.window.ranMilliseconds >= 1900);
        QVERIFY(rig.window.ranMilliseconds < 5000);
        const AccountRecord after = readAccountFile(rig.data.folder(), rig.secrets);
        // Only the password is dropped; the brand PIN and user name stay so that the next start
        // can prefill them.
        QCOMPARE(after, (AccountRecord{0, QStringLiteral("77"), QStringLiteral("dee"), QString()}));

        // The next start shows the login dialog, prefilled.
        Rig next;
        // The second Rig copies the rewritten file into its own data folder to act as the next
        // start.
        next.data.writeFile(accountFileName, rig.data.readFile(accountFileName));
        QCOMPARE(next.run(), CKivSoftPhoneApp::Ending::LoginCancelled);
        QCOMPARE(next.login.prefilledBrandPin, QStringLiteral("77"));
        QCOMPARE(next.login.prefilledUserName, QStringLiteral("dee"));
    }

    void automaticLoginRefusedBeforeTheCheckIsForgotten()
    {
        // The refused account closes the phone window long before the check would run.
        Rig rig;
        rig.checkMilliseconds = 5000;
        rig.saveAccount({1, QStringLiteral("77"), QStringLiteral("dee"), QStringLiteral("secret")});
        rig.window.closeAfterMilliseconds = 20;
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::AutoLoginNotRegistered);
        // Staying under 4000 ms shows that the run ended with the window rather than waiting for
        // the 5000 ms check.
        QVERIFY(rig.window.ranMilliseconds < 4000);
        QCOMPARE(readAccountFile(rig.data.folder(), rig.secrets).savePassword, 0);
    }

    void missingEngineIsReportedOnceAndTheDialogStillOpens()
    {
        Rig rig;
        // A failed engine load produces exactly one prompt, and the login dialog is still shown
        // afterwards.
        rig.engine.loadSucceeds = false;
        QCOMPARE(rig.run(), CKivSoftPhoneApp::Ending::LoginCancelled);
        QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Unable to Load DLL")});
        QCOMPARE(rig.login.shown, 1);
    }

    void missingDataFolderParentReadsAnEmptyAccount()
    {
        Rig rig;
        TempDataFolder elsewhere;
        // The data folder's parent does not exist, so there is no account to read and the dialog
        // opens empty.
        DataFolder unreachable(elsewhere.root() + QStringLiteral("/gone/Quarn"));
        // The app is built by hand here so that it uses a DataFolder other than the Rig's own.
        CKivSoftPhoneApp app(StartupServices{rig.runtime.path(), unreachable, rig.secrets, rig.engine,
                                             rig.prompter, rig.login, rig.window, rig.flags, 50});
        QVERIFY(!app.initInstance());
        QCOMPARE(app.ending(), CKivSoftPhoneApp::Ending::LoginCancelled);
        QCOMPARE(rig.login.shown, 1);
        QCOMPARE(rig.login.prefilledBrandPin, QString());
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
