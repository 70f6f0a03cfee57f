// Account Login without a window: what keeps the dialog away, the engine's shutdown and the wait,
// and what each ending of the dialog leaves behind.
#include "ExitDoubles.h"
#include "LoginDoubles.h"
#include "enginesetup/AccountLogin.h"
#include "enginesetup/ReopenedLoginDialog.h"

#include <QTest>

#include <functional>
#include <optional>

namespace {

// The account the scripted dialog confirms in confirmedAccountSignsIn; the test then expects the
// view to have taken exactly this record.
const AccountRecord carol{0, QStringLiteral("999"), QStringLiteral("carol"), QStringLiteral("pw")};

// Dialogs that answer from a script: the account confirmed, or closed.
class ScriptedDialogs : public ReopenedLoginDialogFactory
{
public:
    // Left empty, exec returns no account, which the tests treat as the dialog being closed
    // without a choice.
    std::optional<AccountRecord> answer;
    // Runs inside exec while the dialog counts as shown, so a test can inspect the login at that
    // moment.
    std::function<void()> whileShown;
    // Ordered log of create, exec and close; tests compare it whole, so an extra or missing step
    // fails them.
    QStringList steps;
    PhoneWindowForLogin* target = nullptr; // the window the last dialog reaches

    // Logs the user name of the account it was given and remembers the window, so a test can check
    // which account and which window the dialog was made for; the returned dialog keeps a
    // reference to this factory, which must outlive it.
    std::unique_ptr<ReopenedLoginDialog> create(PhoneWindowForLogin& phone,
                                                const AccountRecord& account) override
    {
        steps << QStringLiteral("create for ") + account.userName;
        target = &phone;
        struct Dialog : ReopenedLoginDialog
        {
            ScriptedDialogs& owner;
            explicit Dialog(ScriptedDialogs& o) : owner(o) {}
            std::optional<AccountRecord> exec() override
            {
                owner.steps << QStringLiteral("exec");
                if (owner.whileShown)
                    owner.whileShown();
                return owner.answer;
            }
            void close() override { owner.steps << QStringLiteral("close"); }
            // No widget exists, so the login gets no real window to position or raise.
            QWidget* window() const override { return nullptr; }
        };
        return std::make_unique<Dialog>(*this);
    }
};

// Every window call is forwarded to the double so it lands in its call log, except takeAccount,
// which is kept in taken so a test sees whether and which account was handed over.
class AccountView : public AccountLogin::View
{
public:
    PhoneWindowForLoginDouble window;
    std::optional<AccountRecord> taken;

    AccountRecord account() const override { return window.account(); }
    void hidePhoneWindow() override { window.hidePhoneWindow(); }
    void showPhoneWindowAt(const QPoint& topLeft) override { window.showPhoneWindowAt(topLeft); }
    void takeLogin(const AccountRecord& account, const QString& user, int id) override
    {
        window.takeLogin(account, user, id);
    }
    void runPhoneWindowSequenceAndBalance() override { window.runPhoneWindowSequenceAndBalance(); }
    void runPhoneWindowSequence() override { window.runPhoneWindowSequence(); }
    void closePhoneWindow() override { window.closePhoneWindow(); }
    void setInternetUp(bool up) override { window.setInternetUp(up); }
    void takeAccount(const AccountRecord& account) override { taken = account; }
};

// A sleeper that lets something happen during the wait.
class HookedSleeper : public Sleeper
{
public:
    QList<int> waits;
    std::function<void()> during;
    // Records the duration and runs the hook instead of blocking, so a flag change or an exit can
    // happen mid-wait without real time passing.
    void sleep(int milliseconds) override
    {
        waits << milliseconds;
        if (during)
            during();
    }
};

struct AccountLoginRig : ExitRig
{
    ScriptedDialogs dialogs;
    AccountView accountView;
    HookedSleeper wait;
    // Declared after dialogs, accountView and wait, which it takes by reference or pointer, so
    // those members already exist when it is built.
    AccountLogin login{model, flags, wait, exits, &dialogs, accountView};

    AccountLoginRig() { exits.markStarted(); }
};

} // namespace

class AccountLoginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keptAway_data();
    void keptAway();
    void confirmedAccountSignsIn();
    void closedDialogLeavesTheEngineToShutDownAgain();
    void refusedDuringTheWaitEndsTheProgram();
    void aWayOutDuringTheWaitEndsTheCommand();
    void withoutDialogsTheEngineOnlyStops();
};

// Each row names one obstacle and the messages expected; only the unregistered phone and the call
// in progress show one.
void AccountLoginTest::keptAway_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("not registered") << "not ready" << QStringList{QStringLiteral("You are not Registered")};
    QTest::newRow("a box of the window is up") << "box" << QStringList{};
    QTest::newRow("a side window's box is up") << "side box" << QStringList{};
    QTest::newRow("a call in progress") << "call" << QStringList{QStringLiteral("Call is in progress")};
    QTest::newRow("the program is ending") << "ending" << QStringList{};
}

void AccountLoginTest::keptAway()
{
    QFETCH(QString, obstacle);
    QFETCH(QStringList, shown);

    AccountLoginRig rig;
    // Held in an optional so the modal hold lasts until the end of the function, across the
    // command.
    std::optional<ModalGuard::Hold> box;
    if (obstacle == QLatin1String("not ready"))
        rig.state().phoneReady = false;
    else if (obstacle == QLatin1String("box"))
        box.emplace(rig.modalGuard);
    else if (obstacle == QLatin1String("side box"))
        rig.exitView.sideBox = true;
    else if (obstacle == QLatin1String("call"))
        rig.connectOutgoing(QStringLiteral("100"));
    else
        rig.flags.programEnding = true;
    rig.login.accountLoginCommand();

    // Whatever keeps the dialog away, nothing else happens: no dialog, no shutdown and no wait.
    QCOMPARE(rig.prompter.shown, shown);
    QCOMPARE(rig.dialogs.steps, QStringList{});
    QCOMPARE(rig.shutdowns(), 0);
    QVERIFY(rig.wait.waits.isEmpty());
}

void AccountLoginTest::confirmedAccountSignsIn()
{
    AccountLoginRig rig;
    rig.dialogs.answer = carol;
    bool openWhileShown = false;
    // Records whether the login exposes the dialog while it is shown; after the command it must be
    // gone again.
    rig.dialogs.whileShown = [&] { openWhileShown = rig.login.openDialog() != nullptr; };
    rig.login.accountLoginCommand();

    // The dialog is made with the window's account, then the engine stops and the phone waits.
    QCOMPARE(rig.dialogs.steps, (QStringList{QStringLiteral("create for bob"), QStringLiteral("exec")}));
    // The dialog reaches the view itself, not the window double inside it.
    QCOMPARE(rig.dialogs.target, &rig.accountView);
    QCOMPARE(rig.shutdowns(), 1);
    // Exactly one wait of 1500 milliseconds, between the engine's shutdown and the dialog.
    QCOMPARE(rig.wait.waits, QList<int>{1500});
    QVERIFY(openWhileShown);
    QVERIFY(!rig.login.openDialog());
    QVERIFY(!rig.flags.reloginPending);
    QCOMPARE(rig.accountView.taken, std::optional<AccountRecord>(carol));
    QCOMPARE(rig.status(), QStringLiteral("Ready : alice")); // the registered user the dialog's login set
}

void AccountLoginTest::closedDialogLeavesTheEngineToShutDownAgain()
{
    AccountLoginRig rig;
    // No answer is scripted, so the dialog ends closed and no account is taken.
    rig.login.accountLoginCommand();
    QVERIFY(!rig.accountView.taken);
    // The dialog put the previous account back: the next way out takes its registration away.
    QCOMPARE(rig.shutdowns(), 1);
    rig.exits.closePhoneWindow();
    QCOMPARE(rig.shutdowns(), 2);
}

void AccountLoginTest::refusedDuringTheWaitEndsTheProgram()
{
    AccountLoginRig rig;
    // The refusal arrives during the wait, before the dialog runs: it is created and closed
    // without exec, and the phone window closes.
    rig.wait.during = [&] { rig.flags.reloginRejected = true; };
    rig.login.accountLoginCommand();
    QCOMPARE(rig.dialogs.steps, (QStringList{QStringLiteral("create for bob"), QStringLiteral("close")}));
    QCOMPARE(rig.accountView.window.calls, QStringList{QStringLiteral("close")});
    QVERIFY(rig.flags.reloginPending); // nothing signs in again
}

void AccountLoginTest::aWayOutDuringTheWaitEndsTheCommand()
{
    AccountLoginRig rig;
    // An exit during the wait: the dialog is created but never run or closed, one file is saved
    // and the shutdown count stays at one.
    rig.wait.during = [&] { rig.exits.terminate(QStringLiteral("signal SIGTERM received")); };
    rig.login.accountLoginCommand();
    QCOMPARE(rig.dialogs.steps, QStringList{QStringLiteral("create for bob")});
    QCOMPARE(rig.files.saved.size(), 1);
    QCOMPARE(rig.shutdowns(), 1);
}

void AccountLoginTest::withoutDialogsTheEngineOnlyStops()
{
    AccountLoginRig rig;
    // A login with no dialog factory still stops the engine and waits the same 1500 milliseconds,
    // and leaves no relogin pending.
    AccountLogin bare{rig.model, rig.flags, rig.wait, rig.exits, nullptr, rig.accountView};
    bare.accountLoginCommand();
    QCOMPARE(rig.shutdowns(), 1);
    QCOMPARE(rig.wait.waits, QList<int>{1500});
    QVERIFY(!rig.flags.reloginPending);
}

QTEST_GUILESS_MAIN(AccountLoginTest)
#include "tst_accountlogin.moc"
