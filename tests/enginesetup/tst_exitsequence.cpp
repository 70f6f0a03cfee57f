// Every way out of the phone window without a window: what is written, when the engine is shut
// down, and when the phone keeps running instead.
#include "ExitDoubles.h"

#include <QTest>

namespace {

// Takes a way out by its name.
void take(ExitRig& rig, const QString& way)
{
    if (way == QLatin1String("exit command")) {
        rig.prompter.answers = {true};
        rig.exits.exitCommand();
    } else if (way == QLatin1String("SIGTERM")) {
        rig.exits.terminate(QStringLiteral("signal SIGTERM received"));
    } else if (way == QLatin1String("account refused")) {
        rig.exits.closePhoneWindow();
    } else if (way == QLatin1String("automatic-login fallback")) {
        rig.exits.closeWithoutAccount();
    }
}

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
    QTest::newRow("exit, no data folder: keeps running")
        << "exit command" << true << false << 0 << 0 << none << 0;
    QTest::newRow("exit before opening") << "exit command" << false << true << 0 << 0 << none << 0;
    QTest::newRow("SIGTERM") << "SIGTERM" << true << true << 1 << 0 << QStringList{"leave", "end boxes"} << 1;
    // The process ends whether or not the files could be written.
    QTest::newRow("SIGTERM, no data folder")
        << "SIGTERM" << true << false << 0 << 0 << QStringList{"leave", "end boxes"} << 1;
    // Nothing was read, so nothing is written back.
    QTest::newRow("SIGTERM before opening")
        << "SIGTERM" << false << true << 0 << 0 << QStringList{"quit", "end boxes"} << 1;
    QTest::newRow("account refused") << "account refused" << true << true << 1 << 0 << left << 1;
    QTest::newRow("account refused, no data folder")
        << "account refused" << true << false << 0 << 0 << none << 0;
    QTest::newRow("automatic-login fallback")
        << "automatic-login fallback" << true << true << 0 << 1 << left << 1;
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
    take(rig, way);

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
    take(rig, QStringLiteral("account refused"));
    QCOMPARE(rig.shutdowns(), 2);
}

void ExitSequenceTest::aSecondWayOutChangesNothing()
{
    ExitRig rig;
    rig.exits.markStarted();
    take(rig, QStringLiteral("exit command"));
    take(rig, QStringLiteral("account refused"));
    take(rig, QStringLiteral("exit command"));
    QCOMPARE(rig.files.saved.size(), 1);
    QCOMPARE(rig.exitView.steps, QStringList{QStringLiteral("leave")});
    QCOMPARE(rig.shutdowns(), 1);
    // A signal after leaving still ends what is open over the window.
    take(rig, QStringLiteral("SIGTERM"));
    QCOMPARE(rig.files.saved.size(), 1);
    QCOMPARE(rig.exitView.steps, (QStringList{QStringLiteral("leave"), QStringLiteral("end boxes")}));
}

QTEST_GUILESS_MAIN(ExitSequenceTest)
#include "tst_exitsequence.moc"
