/*
 * Checks how the registration-state handler turns each SIP status reported by the engine into
 * changes on the attached login dialog and on the phone window, using doubles that only record
 * those changes. The Rig wires one handler to shared flags and a phone-window double, attaches a
 * dialog double, and delivers each status from a separate thread before running the events posted
 * to the test thread, so both immediate and queued effects can be checked. The tables cover each
 * code with and without an earlier success, and the order in which a refused account's cases are
 * chosen. Further tests cover the automatic-login flags and which dialog receives results when
 * dialogs are attached and detached.
 */
#include "enginesetup/LoginDialogTarget.h"
#include "enginesetup/LoginStatus.h"
#include "enginesetup/PhoneWindowEffects.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "storage/AccountFile.h"

#include <QCoreApplication>
#include <QTest>

#include <thread>

namespace {

// Compared exactly against the phone window's messages, so a change to the handler's wording fails
// the refused-account rows.
const QString refusedText = QStringLiteral("Wrong Username/Password \nPlease contact support team");

// Records the status texts, enable calls and discard limits; the other overrides return empty or
// fixed values, with loginAttempted always true and reopenedFromPhone always false.
class DialogDouble : public LoginDialogTarget
{
public:
    // Read and written by the handler through registrationFlags(); tests preset registered and
    // restoringAccount here before a report.
    LoginDialogFlags flags;
    QStringList statusShown;
    // A count of calls; eachCode checks only whether it is above zero, while refusedAccount
    // expects exactly zero.
    int fieldsEnabled = 0;
    // Limits passed to discardPendingInput, in call order: 150, 50 or 300 depending on the code,
    // or none.
    QList<int> discarded;

    LoginDialogFlags& registrationFlags() override { return flags; }
    void discardPendingInput(int limit) override { discarded << limit; }
    // Stores the text rather than the enum, so table rows compare the visible strings.
    void showStatus(LoginStatus status) override { statusShown << loginStatusText(status); }
    void enableFields() override { ++fieldsEnabled; }

    QString brandPinField() const override { return {}; }
    QString userNameField() const override { return {}; }
    QString passwordField() const override { return {}; }
    bool savePasswordChecked() const override { return false; }
    bool loginAttempted() const override { return true; }
    bool reopenedFromPhone() const override { return false; }
    // Forwards the dialog flag, so refusedAccount can select the restore case by setting it.
    bool restoringAccount() const override { return flags.restoringAccount; }
    bool allFailureFlagsSet() const override { return false; }
    void clearFailureFlags() override {}
    void setStatusCode(const QString&) override {}
    void setLastReply(const QByteArray&) override {}
    QByteArray lastReply() const override { return {}; }
    void takeAccount(const AccountRecord&, const QString&) override {}
    void setAccountId(int) override {}
};

// Counts closes and keeps every message, so tests can tell closing the phone window apart from
// only warning on it.
class PhoneWindowDouble : public PhoneWindowEffects
{
public:
    QStringList messages;
    int closed = 0;
    void showMessage(const QString& text) override { messages << text; }
    void closePhoneWindow() override { ++closed; }
};

// Declaration order matters: flags and phoneWindow are built before the handler that takes them in
// its initializer.
struct Rig
{
    RegistrationFlags flags;
    PhoneWindowDouble phoneWindow;
    RegistrationStateHandler handler{flags, phoneWindow};
    DialogDouble dialog;

    // Every test therefore starts with rig.dialog as the current dialog.
    Rig() { handler.attach(dialog); }

    // The engine reports from its own thread; the window thread then runs what was queued.
    void report(int sipStatus)
    {
        // Running the handler on another thread and joining means flags it sets directly are
        // visible at once, while work it posts to the test thread waits.
        std::thread engine([this, sipStatus] { handler.onRegistrationState(sipStatus); });
        engine.join();
        // Delivers the posted changes without an event loop, so the checks that follow see both
        // kinds of effect.
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

class TestRegistrationStateHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // registeredBefore presets the dialog's success flag, separating answers during the wait from
    // answers after a success: a 408 during the wait shows Request Timeout and sets timedOut,
    // while after a success it is ignored.
    void eachCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("registeredBefore");
        QTest::addColumn<QStringList>("status");
        QTest::addColumn<bool>("fieldsEnabled");
        QTest::addColumn<bool>("registeredAfter");
        QTest::addColumn<QString>("failureFlag"); // the one failure flag set, or empty
        QTest::addColumn<QList<int>>("discarded");
        QTest::addColumn<QStringList>("messages");

        const QStringList none;
        // A success shows nothing, keeps the fields disabled and discards input with a limit of
        // 150.
        QTest::newRow("200") << 200 << false << none << false << true << QString() << QList<int>{150} << none;
        QTest::newRow("401") << 401 << false << QStringList{QStringLiteral("Wrong Username/Password")} << true
                             << false << QStringLiteral("auth") << QList<int>{150} << none;
        QTest::newRow("403") << 403 << false << QStringList{QStringLiteral("Wrong Username/Password")} << true
                             << false << QStringLiteral("auth") << QList<int>{150} << none;
        QTest::newRow("404 after success")
            << 404 << true << QStringList{QStringLiteral("User Not Found")} << true << false
            << QStringLiteral("notFound") << QList<int>{50} << none;
        QTest::newRow("408 while waiting")
            << 408 << false << QStringList{QStringLiteral("Request Timeout")} << true << false
            << QStringLiteral("timedOut") << QList<int>{150} << none;
        QTest::newRow("408 after success is ignored")
            << 408 << true << none << false << true << QString() << QList<int>{} << none;
        // While waiting, a 503 sets notFound and re-enables the fields without showing a status
        // text.
        QTest::newRow("503 while waiting: no text, fields back")
            << 503 << false << none << true << false << QStringLiteral("notFound") << QList<int>{50} << none;
        // After a success, a 503 keeps registered and only warns on the phone window.
        QTest::newRow("503 after success")
            << 503 << true << none << false << true << QString() << QList<int>{}
            << QStringList{QStringLiteral("Connection is lost")};
        // A 500 sets no flag and shows nothing; only the discard limit of 300 shows that it was
        // handled.
        QTest::newRow("500 changes nothing visible")
            << 500 << false << none << false << false << QString() << QList<int>{300} << none;
    }

    void eachCode()
    {
        QFETCH(int, code);
        QFETCH(bool, registeredBefore);
        QFETCH(QStringList, status);
        QFETCH(bool, fieldsEnabled);
        QFETCH(bool, registeredAfter);
        QFETCH(QString, failureFlag);
        QFETCH(QList<int>, discarded);
        QFETCH(QStringList, messages);

        Rig rig;
        // Must be set before the report, since the handler reads it to choose between the two
        // branches.
        rig.dialog.flags.registered = registeredBefore;
        rig.report(code);
        QCOMPARE(rig.dialog.statusShown, status);
        QCOMPARE(rig.dialog.fieldsEnabled > 0, fieldsEnabled);
        QCOMPARE(rig.dialog.flags.registered.load(), registeredAfter);
        // Each failure flag is compared with the one named in the row, so an empty name proves
        // none is set.
        QCOMPARE(rig.dialog.flags.authenticationFailed.load(), failureFlag == QLatin1String("auth"));
        QCOMPARE(rig.dialog.flags.notFound.load(), failureFlag == QLatin1String("notFound"));
        QCOMPARE(rig.dialog.flags.timedOut.load(), failureFlag == QLatin1String("timedOut"));
        QCOMPARE(rig.dialog.discarded, discarded);
        QCOMPARE(rig.phoneWindow.messages, messages);
        QCOMPARE(rig.phoneWindow.closed, 0);
        // Across every row, the shared loginDone becomes true only for 200.
        QCOMPARE(rig.flags.loginDone.load(), code == 200);
    }

    void refusedAccount_data()
    {
        QTest::addColumn<bool>("loginDone");
        QTest::addColumn<bool>("autoLoginPending");
        QTest::addColumn<bool>("autoLoginRegistered");
        QTest::addColumn<bool>("restoring");
        QTest::addColumn<bool>("reloginPending");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("closesPhoneWindow");
        QTest::addColumn<bool>("restoreRejected");
        QTest::addColumn<bool>("reloginRejected");

        // The first matching case wins: every row also sets the flags of the cases after it.
        QTest::newRow("phone window in service")
            << true << true << false << true << true << true << true << false << false;
        // The message is shown, but the phone window stays open.
        QTest::newRow("automatic login not yet registered")
            << false << true << false << true << true << true << false << false << false;
        QTest::newRow("automatic login already registered")
            << false << true << true << true << true << false << false << false << false;
        // No message; the rejection is recorded on the dialog's flags instead.
        QTest::newRow("restoring the previous account")
            << false << false << false << true << true << false << false << true << false;
        // The only row that sets the shared reloginRejected.
        QTest::newRow("Account Login preparing its dialog")
            << false << false << false << false << true << true << false << false << true;
    }

    void refusedAccount()
    {
        QFETCH(bool, loginDone);
        QFETCH(bool, autoLoginPending);
        QFETCH(bool, autoLoginRegistered);
        QFETCH(bool, restoring);
        QFETCH(bool, reloginPending);
        QFETCH(bool, message);
        QFETCH(bool, closesPhoneWindow);
        QFETCH(bool, restoreRejected);
        QFETCH(bool, reloginRejected);

        Rig rig;
        rig.flags.loginDone = loginDone;
        rig.flags.autoLoginPending = autoLoginPending;
        rig.flags.autoLoginRegistered = autoLoginRegistered;
        rig.flags.reloginPending = reloginPending;
        rig.dialog.flags.restoringAccount = restoring;
        // Preset true so the test can show that a refused account leaves it untouched, unlike the
        // plain 401 row of eachCode.
        rig.dialog.flags.registered = true;
        rig.report(401);

        QCOMPARE(rig.phoneWindow.messages, message ? QStringList{refusedText} : QStringList());
        QCOMPARE(rig.phoneWindow.closed, closesPhoneWindow ? 1 : 0);
        QCOMPARE(rig.dialog.flags.restoreRejected.load(), restoreRejected);
        QCOMPARE(rig.flags.reloginRejected.load(), reloginRejected);
        // Only the plain case touches the dialog's texts, fields and success flag.
        QVERIFY(rig.dialog.statusShown.isEmpty());
        QCOMPARE(rig.dialog.fieldsEnabled, 0);
        QVERIFY(rig.dialog.flags.registered);
        QVERIFY(!rig.dialog.flags.authenticationFailed);
        // Input is discarded with a limit of 150 in every case except the one that closes the
        // phone window.
        QCOMPARE(rig.dialog.discarded, closesPhoneWindow ? QList<int>{} : QList<int>{150});
    }

    // The 200 also marks the dialog as registered, so the later 503 is handled as a loss after a
    // success.
    void automaticLoginCountsAsRegisteredFromItsFirstSuccess()
    {
        Rig rig;
        rig.flags.autoLoginPending = true;
        rig.report(200);
        QVERIFY(rig.flags.autoLoginRegistered);
        // A connection lost before the opening's check must not make it forget the saved account.
        rig.report(503);
        QVERIFY(rig.flags.autoLoginRegistered);
        QCOMPARE(rig.phoneWindow.messages, QStringList{QStringLiteral("Connection is lost")});
    }

    // The dialog's registered flag is false, so the handler treats the 408 as coming before any
    // success.
    void aTimeoutBeforeAnySuccessUndoesTheAutomaticLogin()
    {
        Rig rig;
        rig.flags.autoLoginPending = true;
        rig.flags.autoLoginRegistered = true; // from an earlier refresh; the dialog object never saw it
        rig.report(408);
        QVERIFY(!rig.flags.autoLoginRegistered);
    }

    void resultsFollowTheCurrentDialogAndNeverReachADetachedOne()
    {
        Rig rig;
        {
            DialogDouble reopened;
            rig.handler.attach(reopened);
            QCOMPARE(rig.handler.currentDialog(), &reopened);
            // No posted events are run here: notFound on the reopened dialog is already set on the
            // engine's thread.
            std::thread([&] { rig.handler.onRegistrationState(404); }).join();
            QVERIFY(reopened.flags.notFound);
            // Discarded before the window thread ran the change queued for it.
            rig.handler.detach(reopened);
        }
        // The change queued for the detached dialog must not reach the dialog that is current
        // again.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(rig.handler.currentDialog(), &rig.dialog);
        QVERIFY(rig.dialog.statusShown.isEmpty());
        QVERIFY(!rig.dialog.flags.notFound);

        // Later reports go to rig.dialog once it is current again.
        rig.report(200);
        QVERIFY(rig.dialog.flags.registered);
    }

    void withoutAnyDialogOnlyThePhoneWindowFlagsChange()
    {
        Rig rig;
        rig.handler.detach(rig.dialog);
        QCOMPARE(rig.handler.currentDialog(), nullptr);
        // 401 comes before 200, so loginDone is still false when the refusal arrives, and no
        // message results.
        for (int code : {404, 408, 503, 401, 200})
            rig.report(code);
        QVERIFY(rig.flags.loginDone);
        QVERIFY(rig.phoneWindow.messages.isEmpty());
        QVERIFY(rig.dialog.statusShown.isEmpty());
    }
};

// Uses a QCoreApplication only, which is enough for sendPostedEvents to deliver the queued
// changes.
QTEST_GUILESS_MAIN(TestRegistrationStateHandler)
#include "tst_registrationstatehandler.moc"
