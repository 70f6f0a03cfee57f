// The login flow without a window: a recording view, a fake engine, an in-memory provisioning
// server and a ticker driven by hand, so that the wait for the registration answer is seen tick by
// tick while the event loop runs between ticks.
#include "LoginDoubles.h"
#include "StandardErrorCapture.h"
#include "enginesetup/LoginFlow.h"
#include "enginesetup/LoginView.h"
#include "enginesetup/RegistrationStateHandler.h"

#include <QCoreApplication>
#include <QTest>

#include <thread>

namespace {

const QString pin = QStringLiteral("1234567890");
const QString alice = QStringLiteral("alice");

// The window as the flow sees it: fields the test fills, and a record of what was shown.
class RecordingLoginView : public LoginView
{
public:
    AccountRecord fields;
    LoginStatus status = LoginStatus::None;
    bool fieldsEnabled = true;
    bool attemptPicture = false;
    std::optional<bool> finished;
    QList<int> discarded;

    QString brandPin() const override { return fields.brandPin; }
    QString userName() const override { return fields.userName; }
    QString password() const override { return fields.password; }
    bool savePasswordChecked() const override { return fields.savePassword != 0; }
    void fill(const AccountRecord& account) override { fields = account; }
    void replaceBrandPin(const QString& text) override { fields.brandPin = text; }
    void showStatus(LoginStatus shown) override { status = shown; }
    void setFieldsEnabled(bool enabled) override { fieldsEnabled = enabled; }
    void showAttemptPicture() override { attemptPicture = true; }
    QPoint position() const override { return QPoint(120, 140); }
    void discardPendingInput(int limit) override { discarded << limit; }
    void finish(bool confirmed) override
    {
        if (!finished)
            finished = confirmed;
    }
};

struct FlowRig : LoginServicesRig
{
    PhoneWindowForLoginDouble phone;
    RecordingLoginView view;

    explicit FlowRig(const QString& status = QStringLiteral("1")) : LoginServicesRig(status)
    {
        view.fields = AccountRecord{0, pin, alice, QStringLiteral("pw")};
    }

    // The engine reports `sipStatus` from its own thread; with `deliver` the window thread then
    // handles the handler's queued window changes, as its event loop does between two ticks.
    void answer(int sipStatus, bool deliver = true)
    {
        std::thread([this, sipStatus] { engine.fireRegState(sipStatus); }).join();
        if (deliver)
            QCoreApplication::processEvents();
    }

    // Opens `flow` on the view and presses Login, with the view's fields as they are.
    void openAndLogin(LoginFlow& flow)
    {
        const AccountRecord typed = view.fields;
        flow.opened(view);
        view.fields = typed;
        flow.login();
    }
};

} // namespace

class TestLoginFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Everything a Login press does before the wait: the checks in their order, the provisioning
    // refusals, and the start of the wait.
    void stepsBeforeTheWait_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("status"); // the provisioning reply's
        QTest::addColumn<QString>("message");
        QTest::addColumn<LoginStatus>("shown");
        QTest::addColumn<bool>("fieldsEnabled");
        QTest::addColumn<bool>("waiting");

        QTest::newRow("internet first")
            << false << QString() << QStringLiteral("1") << QStringLiteral("Internet is not available!")
            << LoginStatus::None << true << false;
        QTest::newRow("blank user name")
            << true << QString() << QStringLiteral("1")
            << QStringLiteral("Username/Password must not be blank") << LoginStatus::None << true << false;
        QTest::newRow("space in the user name")
            << true << QStringLiteral("al ice") << QStringLiteral("1") << QStringLiteral("Invalid Username")
            << LoginStatus::None << true << false;
        QTest::newRow("wrong brand pin") << true << alice << QStringLiteral("3") << QString()
                                         << LoginStatus::WrongBrandPin << true << false;
        QTest::newRow("inactive brand pin") << true << alice << QStringLiteral("0") << QString()
                                            << LoginStatus::InactiveBrandPin << true << false;
        QTest::newRow("accepted: the wait begins")
            << true << alice << QStringLiteral("1") << QString() << LoginStatus::Registering << false << true;
    }

    void stepsBeforeTheWait()
    {
        QFETCH(bool, internet);
        QFETCH(QString, user);
        QFETCH(QString, status);
        QFETCH(QString, message);
        QFETCH(LoginStatus, shown);
        QFETCH(bool, fieldsEnabled);
        QFETCH(bool, waiting);

        FlowRig rig(status);
        rig.http.internet = internet;
        rig.view.fields.userName = user;
        LoginFlow flow(rig.services);
        rig.openAndLogin(flow);

        QCOMPARE(rig.prompter.shown, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(rig.view.status, shown);
        QCOMPARE(rig.view.fieldsEnabled, fieldsEnabled);
        QCOMPARE(flow.attemptRunning(), waiting);
        QCOMPARE(rig.ticker.running(), waiting);
        QCOMPARE(rig.ticker.started, waiting ? QList<int>{600} : QList<int>());
        QCOMPARE(rig.engine.callsNamed(QStringLiteral("dll_registerAccount")).size(), waiting ? 1 : 0);
        QVERIFY(!rig.view.finished);
    }

    // The wait ends with the registrar's answer, whenever it comes; with no answer it gives up after
    // five ticks of 600 ms.
    void theWaitEndsWithTheAnswer_data()
    {
        QTest::addColumn<int>("ticksBefore"); // unanswered ticks before the answer
        QTest::addColumn<int>("answer");      // 0: none
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<LoginStatus>("shown");
        QTest::addColumn<bool>("fieldsEnabled");
        QTest::addColumn<QString>("statusCode");

        QTest::newRow("200 before the first tick")
            << 0 << 200 << true << LoginStatus::Registering << false << QStringLiteral("1");
        QTest::newRow("200 after two ticks")
            << 2 << 200 << true << LoginStatus::Registering << false << QStringLiteral("1");
        QTest::newRow("401") << 1 << 401 << false << LoginStatus::WrongAccount << true << QStringLiteral("4");
        QTest::newRow("404") << 0 << 404 << false << LoginStatus::UserNotFound << true << QStringLiteral("4");
        QTest::newRow("408") << 0 << 408 << false << LoginStatus::RequestTimeout << true
                             << QStringLiteral("4");
        QTest::newRow("503: no text")
            << 0 << 503 << false << LoginStatus::Registering << true << QStringLiteral("4");
        QTest::newRow("no answer") << 5 << 0 << false << LoginStatus::Registering << false
                                   << QStringLiteral("4");
    }

    void theWaitEndsWithTheAnswer()
    {
        QFETCH(int, ticksBefore);
        QFETCH(int, answer);
        QFETCH(bool, confirmed);
        QFETCH(LoginStatus, shown);
        QFETCH(bool, fieldsEnabled);
        QFETCH(QString, statusCode);

        FlowRig rig;
        LoginFlow flow(rig.services);
        rig.openAndLogin(flow);
        for (int tick = 0; tick < ticksBefore; ++tick) {
            QVERIFY(rig.ticker.running());
            rig.ticker.tick();
        }
        if (answer)
            rig.answer(answer);

        // The attempt is over: no tick is left to come.
        QVERIFY(!rig.ticker.running());
        QVERIFY(!flow.attemptRunning());
        QCOMPARE(rig.ticker.ticks, ticksBefore);
        QCOMPARE(rig.view.finished.value_or(false), confirmed);
        QCOMPARE(bool(rig.view.finished), confirmed);
        QCOMPARE(rig.view.status, shown);
        QCOMPARE(rig.view.fieldsEnabled, fieldsEnabled);
        QCOMPARE(flow.statusCode(), statusCode);
        QVERIFY(rig.prompter.shown.isEmpty());

        const std::optional<LoginOutcome> outcome = flow.closed(confirmed);
        QCOMPARE(bool(outcome), confirmed);
        if (outcome) {
            QCOMPARE(outcome->userName, alice);
            QCOMPARE(outcome->accountId, rig.engine.accountIdToReturn);
            QVERIFY(rig.flags.loginDone);
            QVERIFY(!rig.engine.callNames().contains(QStringLiteral("dll_shutdown")));
        } else {
            // Closed at start-up after an attempt: nothing stays registered.
            QCOMPARE(rig.engine.callNames().last(), QStringLiteral("dll_shutdown"));
        }
    }

    // The 200's flag is set on the engine's thread at once; a tick that comes before its window
    // changes are handled finds it.
    void aTickFindsTheRegistrationBeforeItsAnswerIsHandled()
    {
        FlowRig rig;
        LoginFlow flow(rig.services);
        rig.openAndLogin(flow);
        rig.answer(200, false);
        rig.ticker.tick();
        QCOMPARE(rig.view.finished, std::optional<bool>(true));
        QVERIFY(!rig.ticker.running());
        // Its window changes, handled afterwards, confirm nothing twice.
        QCoreApplication::processEvents();
        QCOMPARE(rig.ticker.started, QList<int>{600});
    }

    // The window is live while the flow waits: another Login press starts nothing; once the attempt
    // has ended, the next press shuts the engine down before it starts it again.
    void aPressDuringTheWaitStartsNothing()
    {
        FlowRig rig;
        LoginFlow flow(rig.services);
        rig.openAndLogin(flow);
        flow.login();
        QCOMPARE(rig.http.connectivityChecks, 1);
        QVERIFY(flow.attemptRunning());

        rig.answer(404);
        rig.engine.clearCalls();
        flow.login();
        QCOMPARE(rig.http.connectivityChecks, 2);
        const QStringList calls = rig.engine.callNames();
        QVERIFY(calls.contains(QStringLiteral("dll_shutdown")));
        QVERIFY(calls.indexOf(QStringLiteral("dll_shutdown")) < calls.indexOf(QStringLiteral("dll_init")));
    }

    // Close on a reopened dialog, by what the status line says.
    void closeTable_data()
    {
        QTest::addColumn<LoginStatus>("shown");
        QTest::addColumn<bool>("shutdown");
        QTest::addColumn<QStringList>("phoneCalls");

        const QStringList restore{QStringLiteral("hide"), QStringLiteral("sequence"), QStringLiteral("show")};
        const QStringList end{QStringLiteral("hide"), QStringLiteral("close")};
        QTest::newRow("wrong account") << LoginStatus::WrongAccount << true << restore;
        QTest::newRow("user not found") << LoginStatus::UserNotFound << true << restore;
        QTest::newRow("wrong brand pin") << LoginStatus::WrongBrandPin << false << restore;
        QTest::newRow("inactive brand pin") << LoginStatus::InactiveBrandPin << false << restore;
        QTest::newRow("timed out") << LoginStatus::RequestTimeout << true << end;
        QTest::newRow("registering") << LoginStatus::Registering << true << end;
        QTest::newRow("numerics only: no attempt")
            << LoginStatus::NumericsOnly << false
            << QStringList{QStringLiteral("hide"), QStringLiteral("show"), QStringLiteral("show")};
    }

    void closeTable()
    {
        QFETCH(LoginStatus, shown);
        QFETCH(bool, shutdown);
        QFETCH(QStringList, phoneCalls);

        FlowRig rig;
        LoginFlow flow(rig.services, &rig.phone);
        flow.opened(rig.view);
        flow.showStatus(shown);
        rig.engine.clearCalls();
        flow.close();
        QCOMPARE(rig.view.finished, std::optional<bool>(false));
        QCOMPARE(rig.engine.callNames().contains(QStringLiteral("dll_shutdown")), shutdown);
        QCOMPARE(rig.phone.calls, phoneCalls);
    }

    // With no attempt made, Close logs the phone window's own account in again and waits 3 s for a
    // refusal; a refused account ends the program.
    void restoreSequence_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }

    void restoreSequence()
    {
        QFETCH(bool, refused);
        FlowRig rig;
        if (refused)
            rig.sleeper.during = [&](int) { rig.answer(401, false); };
        LoginFlow flow(rig.services, &rig.phone);
        flow.opened(rig.view);
        rig.view.fields.userName = QStringLiteral("someone-else");
        StandardErrorCapture errors;
        flow.close();
        // A refused account ends the program, and the end is told.
        QCOMPARE(errors.text(),
                 refused ? QByteArray("quarn: ending: the service refused the account\n") : QByteArray());

        QVERIFY(flow.restoringAccount());
        QCOMPARE(rig.view.fields.userName, rig.phone.own.userName);
        QCOMPARE(rig.sleeper.waits, QList<int>{3000});
        const auto registrations = rig.engine.callsNamed(QStringLiteral("dll_registerAccount"));
        QCOMPARE(registrations.size(), 1);
        QCOMPARE(registrations.first().args.at(3).toString(), rig.phone.own.userName);
        QCOMPARE(rig.prompter.shown,
                 refused ? QStringList{RegistrationStateHandler::accountRefusedText()} : QStringList());
        QCOMPARE(rig.phone.calls.last(), refused ? QStringLiteral("close") : QStringLiteral("show"));
        QCOMPARE(rig.view.finished, std::optional<bool>(false));
        QVERIFY(rig.ticker.started.isEmpty());
    }

    // Once a way out has begun (the phone window's Close, Exit or Escape, the tray's Exit, a signal,
    // the session's end, the refused account's end or the automatic-login fallback: each marks the
    // program as ending before anything else), nothing the dialog does signs in again: no
    // provisioning request, no engine start, no registration, nothing handed to the phone window.
    void nothingSignsInOnTheWayOut_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<LoginStatus>("shown");
        QTest::newRow("Close, no attempt made (the restore)") << QStringLiteral("close") << LoginStatus::None;
        QTest::newRow("Close after a refused account")
            << QStringLiteral("close") << LoginStatus::WrongAccount;
        QTest::newRow("Close after a wrong brand pin")
            << QStringLiteral("close") << LoginStatus::WrongBrandPin;
        QTest::newRow("Close while registering") << QStringLiteral("close") << LoginStatus::Registering;
        QTest::newRow("Login pressed") << QStringLiteral("login") << LoginStatus::None;
        QTest::newRow("200 answers the wait") << QStringLiteral("answer200") << LoginStatus::None;
        QTest::newRow("403 answers the wait") << QStringLiteral("answer403") << LoginStatus::None;
        QTest::newRow("ends during the restore's wait") << QStringLiteral("restoreWait") << LoginStatus::None;
    }

    void nothingSignsInOnTheWayOut()
    {
        QFETCH(QString, step);
        QFETCH(LoginStatus, shown);
        FlowRig rig;
        LoginFlow flow(rig.services, &rig.phone);
        if (step.startsWith(QLatin1String("answer"))) {
            rig.openAndLogin(flow);
            QVERIFY(flow.attemptRunning());
        } else {
            flow.opened(rig.view);
            flow.showStatus(shown);
        }
        const int provisioned = int(rig.http.pins.size());
        const int checks = rig.http.connectivityChecks;
        const QStringList phoneCalls = rig.phone.calls;
        rig.engine.clearCalls();

        if (step == QLatin1String("restoreWait")) {
            // The restore has signed in and waits; the way out comes meanwhile (a signal's box).
            rig.sleeper.during = [&](int) { rig.flags.programEnding = true; };
            flow.close();
            QCOMPARE(rig.engine.callNames().count(QStringLiteral("dll_shutdown")), 1); // taken away again
            QCOMPARE(rig.phone.calls.last(), QStringLiteral("show")); // still where the dialog was
            QCOMPARE(rig.view.finished, std::optional<bool>(false));
            QCOMPARE(rig.prompter.shown, QStringList());
            return;
        }
        rig.flags.programEnding = true;
        if (step == QLatin1String("close")) {
            flow.close();
        } else if (step == QLatin1String("login")) {
            flow.login();
        } else {
            // The answer reaches no dialog; the wait's next tick gives the attempt up.
            rig.answer(step == QLatin1String("answer200") ? 200 : 403);
            rig.ticker.tick();
        }

        QCOMPARE(int(rig.http.pins.size()), provisioned);
        QCOMPARE(rig.http.connectivityChecks, checks);
        const QStringList engineCalls = rig.engine.callNames();
        QVERIFY2(!engineCalls.contains(QStringLiteral("dll_init")), qPrintable(engineCalls.join(u' ')));
        QVERIFY2(!engineCalls.contains(QStringLiteral("dll_registerAccount")),
                 qPrintable(engineCalls.join(u' ')));
        QCOMPARE(rig.phone.calls, phoneCalls);
        QVERIFY(!rig.phone.taken);
        QVERIFY(!flow.attemptRunning());
        if (step != QLatin1String("login"))
            QCOMPARE(rig.view.finished, std::optional<bool>(false));
        QCOMPARE(rig.prompter.shown, QStringList());
    }

    // A close during the attempt's blocking steps (the desktop's close arrives while the
    // connectivity check holds the thread) is held until they are over, and applied as the wait
    // begins; a close during the wait ends it at once. Either way nothing is handed to the phone
    // window and the registration is taken away.
    void aCloseDuringTheAttempt_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<bool>("duringTheCheck");
        QTest::newRow("start-up, during the check") << false << true;
        QTest::newRow("start-up, during the wait") << false << false;
        QTest::newRow("reopened, during the check") << true << true;
        QTest::newRow("reopened, during the wait") << true << false;
    }

    void aCloseDuringTheAttempt()
    {
        QFETCH(bool, reopened);
        QFETCH(bool, duringTheCheck);

        FlowRig rig;
        LoginFlow flow(rig.services, reopened ? &rig.phone : nullptr);
        bool finishedDuringTheCheck = false;
        if (duringTheCheck) {
            rig.http.duringCheck = [&] {
                flow.close();
                finishedDuringTheCheck = bool(rig.view.finished);
            };
        }
        rig.openAndLogin(flow);
        if (!duringTheCheck) {
            rig.ticker.tick();
            flow.close();
        }
        QVERIFY(!finishedDuringTheCheck);
        QCOMPARE(rig.view.finished, std::optional<bool>(false));
        QVERIFY(!rig.ticker.running());
        QVERIFY(!flow.attemptRunning());
        // A 200 that comes late opens nothing.
        rig.answer(200);
        QCOMPARE(rig.view.finished, std::optional<bool>(false));
        QVERIFY(!flow.closed(false));
        const QStringList calls = rig.engine.callNames();
        QVERIFY(calls.lastIndexOf(QStringLiteral("dll_shutdown")) >
                calls.indexOf(QStringLiteral("dll_registerAccount")));
        if (reopened)
            QCOMPARE(rig.phone.calls, (QStringList{QStringLiteral("hide"), QStringLiteral("close")}));
    }

    // A reopened dialog hands a success to the phone window at once, at the dialog's place; a close
    // or Login that comes after that answer changes nothing.
    void aReopenedSuccessGoesToThePhoneWindow()
    {
        FlowRig rig;
        LoginFlow flow(rig.services, &rig.phone);
        rig.view.fields =
            AccountRecord{1, QStringLiteral("777"), QStringLiteral("carol"), QStringLiteral("carol-pw")};
        rig.openAndLogin(flow);
        rig.answer(200);
        QCOMPARE(rig.phone.calls,
                 (QStringList{QStringLiteral("hide"), QStringLiteral("show"), QStringLiteral("takeLogin"),
                              QStringLiteral("sequenceAndBalance")}));
        QCOMPARE(rig.phone.taken->userName, QStringLiteral("carol"));
        QCOMPARE(rig.phone.taken->savePassword, 1);
        QCOMPARE(rig.view.finished, std::optional<bool>(true));

        rig.engine.clearCalls();
        flow.close();
        flow.login();
        QCOMPARE(rig.phone.calls.size(), 4);
        QVERIFY(rig.engine.callNames().isEmpty());
        QCOMPARE(rig.http.connectivityChecks, 1);
        QVERIFY(flow.closed(true));
    }

    // The window goes away during the wait (the session ends): the wait goes with it.
    void closingTheWindowDuringTheWaitStopsIt()
    {
        FlowRig rig;
        LoginFlow flow(rig.services);
        rig.openAndLogin(flow);
        QVERIFY(!flow.closed(false));
        QVERIFY(!rig.ticker.running());
        QVERIFY(!flow.attemptRunning());
        rig.answer(200);
        QVERIFY(!rig.view.finished);
    }

    void brandPinTakesDigitsOnly()
    {
        FlowRig rig;
        LoginFlow flow(rig.services);
        flow.opened(rig.view);
        flow.brandPinEdited(QStringLiteral("12a3"));
        QCOMPARE(rig.view.fields.brandPin, QStringLiteral("12"));
        QCOMPARE(rig.view.status, LoginStatus::NumericsOnly);
        flow.brandPinEdited(QStringLiteral("123"));
        QCOMPARE(rig.view.status, LoginStatus::None);
    }
};

QTEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
