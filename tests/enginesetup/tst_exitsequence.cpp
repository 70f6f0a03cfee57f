// Every way out of the phone window without a window: what is written, when the engine is shut
// down, and when the phone keeps running instead.
#include "PhoneRig.h"
#include "enginesetup/ExitSequence.h"
#include "enginesetup/RegistrationFlags.h"

#include <QTest>

namespace {

const AccountRecord alice{1, QStringLiteral("1234567890"), QStringLiteral("alice"), QStringLiteral("secret")};

class RecordingFiles : public ExitSequence::Files
{
public:
    bool writable = true;
    QList<AccountRecord> saved;
    int savedWithoutAccount = 0;

    bool save(const AccountRecord& account) override
    {
        if (writable)
            saved.append(account);
        return writable;
    }
    void saveWithoutAccount() override { ++savedWithoutAccount; }
};

class RecordingExitView : public ExitSequence::View
{
public:
    QStringList steps;

    AccountRecord account() const override { return alice; }
    bool sideWindowBoxOpen() const override { return false; }
    void leaveWindow() override { steps << QStringLiteral("leave"); }
    void endOpenBoxes() override { steps << QStringLiteral("end boxes"); }
    void quitApplication() override { steps << QStringLiteral("quit"); }
};

struct ExitRig : PhoneRig
{
    RegistrationFlags flags;
    RecordingFiles files;
    RecordingExitView exitView;
    ExitSequence exits{model.context(), engine, flags, files, exitView};

    int shutdowns() const { return int(engine.callsNamed(QStringLiteral("dll_shutdown")).size()); }

    void take(const QString& way)
    {
        if (way == QLatin1String("exit command")) {
            prompter.answers = {true};
            exits.exitCommand();
        } else if (way == QLatin1String("SIGTERM")) {
            exits.terminate(QStringLiteral("signal SIGTERM received"));
        } else if (way == QLatin1String("account refused")) {
            exits.closePhoneWindow();
        } else if (way == QLatin1String("automatic-login fallback")) {
            exits.closeWithoutAccount();
        }
    }
};

} // namespace

class ExitSequenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void waysOut_data();
    void waysOut();
    void theEngineIsShutDownOnceUntilSetUpAgain();
    void aSecondWayOutChangesNothing();
};

void ExitSequenceTest::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("started");  // the window opened and read the stored lists
    QTest::addColumn<bool>("writable"); // the data folder can be made
    QTest::addColumn<int>("saves");     // contacts, call log and account
    QTest::addColumn<int>("listSaves"); // contacts and call log only
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("shutdowns");

    const QStringList left{QStringLiteral("leave")};
    const QStringList none;
    QTest::newRow("exit") << "exit command" << true << true << 1 << 0 << left << 1;
    QTest::newRow("exit, no data folder: keeps running") << "exit command" << true << false << 0 << 0 << none << 0;
    QTest::newRow("exit before opening") << "exit command" << false << true << 0 << 0 << none << 0;
    QTest::newRow("SIGTERM") << "SIGTERM" << true << true << 1 << 0 << QStringList{"leave", "end boxes"} << 1;
    // The process ends whether or not the files could be written.
    QTest::newRow("SIGTERM, no data folder") << "SIGTERM" << true << false << 0 << 0
                                             << QStringList{"leave", "end boxes"} << 1;
    // Nothing was read, so nothing is written back.
    QTest::newRow("SIGTERM before opening") << "SIGTERM" << false << true << 0 << 0
                                            << QStringList{"quit", "end boxes"} << 1;
    QTest::newRow("account refused") << "account refused" << true << true << 1 << 0 << left << 1;
    QTest::newRow("account refused, no data folder") << "account refused" << true << false << 0 << 0 << none << 0;
    QTest::newRow("automatic-login fallback") << "automatic-login fallback" << true << true << 0 << 1 << left << 1;
}

void ExitSequenceTest::waysOut()
{
    QFETCH(QString, way);
    QFETCH(bool, started);
    QFETCH(bool, writable);
    QFETCH(int, saves);
    QFETCH(int, listSaves);
    QFETCH(QStringList, steps);
    QFETCH(int, shutdowns);

    ExitRig rig;
    rig.files.writable = writable;
    if (started)
        rig.exits.markStarted();
    rig.take(way);

    QCOMPARE(rig.files.saved.size(), saves);
    for (const AccountRecord& account : rig.files.saved)
        QCOMPARE(account, alice);
    QCOMPARE(rig.files.savedWithoutAccount, listSaves);
    QCOMPARE(rig.exitView.steps, steps);
    QCOMPARE(rig.shutdowns(), shutdowns);
    const bool left = steps.contains(QStringLiteral("leave"));
    QCOMPARE(rig.exits.leaving(), left);
    // Once a way out has begun, nothing signs in again.
    QCOMPARE(rig.flags.programEnding.load(), left || way == QLatin1String("SIGTERM"));
}

void ExitSequenceTest::theEngineIsShutDownOnceUntilSetUpAgain()
{
    ExitRig rig;
    rig.exits.shutdownEngine();
    rig.exits.shutdownEngine();
    QCOMPARE(rig.shutdowns(), 1);
    // Account Login registered an account again: the next way out takes it away.
    rig.exits.engineSetUpAgain();
    rig.exits.markStarted();
    rig.take(QStringLiteral("account refused"));
    QCOMPARE(rig.shutdowns(), 2);
}

void ExitSequenceTest::aSecondWayOutChangesNothing()
{
    ExitRig rig;
    rig.exits.markStarted();
    rig.take(QStringLiteral("exit command"));
    rig.take(QStringLiteral("account refused"));
    rig.take(QStringLiteral("exit command"));
    QCOMPARE(rig.files.saved.size(), 1);
    QCOMPARE(rig.exitView.steps, QStringList{QStringLiteral("leave")});
    QCOMPARE(rig.shutdowns(), 1);
    // A signal after leaving still ends what is open over the window.
    rig.take(QStringLiteral("SIGTERM"));
    QCOMPARE(rig.files.saved.size(), 1);
    QCOMPARE(rig.exitView.steps, (QStringList{QStringLiteral("leave"), QStringLiteral("end boxes")}));
}

QTEST_GUILESS_MAIN(ExitSequenceTest)
#include "tst_exitsequence.moc"
