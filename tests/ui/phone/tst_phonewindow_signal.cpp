/*
 * Runs the phone program named by the PHONEWINDOW_CHILD environment variable as a child process,
 * waits for its "ready <folder>" line on standard output, then sends it SIGTERM or SIGHUP. The
 * child must then exit normally with code 0, name the signal exactly once on standard error, and
 * report "ended 1" on standard output. The account, contact and call log files must be in the
 * folder, which is removed afterwards.
 */
#include "contacts/ContactFile.h"
#include "history/CallLogFile.h"
#include "storage/AccountFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <csignal>

// SIGTERM to a running phone (the session manager, `kill`) saves as every other way out does, and
// says on standard error which signal ended it.
class PhoneWindowSignalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void terminationSavesEveryFile_data();
    void terminationSavesEveryFile();
};

void PhoneWindowSignalTest::terminationSavesEveryFile_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QByteArray>("told");
    // Each row pairs a signal with the exact line the child must write to standard error for it.
    QTest::newRow("SIGTERM") << int(SIGTERM) << QByteArray("quarn: ending: signal SIGTERM received\n");
    QTest::newRow("SIGHUP") << int(SIGHUP) << QByteArray("quarn: ending: signal SIGHUP received\n");
}

void PhoneWindowSignalTest::terminationSavesEveryFile()
{
    QFETCH(int, signalNumber);
    QFETCH(QByteArray, told);
    QProcess child;
    child.start(qEnvironmentVariable("PHONEWINDOW_CHILD"), {});
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));

    QByteArray output;
    // Output can arrive in pieces, so each retry appends what is new until the first full line is
    // in.
    QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains('\n'), 20000);
    QVERIFY2(output.startsWith("ready "), output.constData());
    // The six characters skipped are "ready ", so "ready /tmp/q\n" gives "/tmp/q".
    const QString folder = QString::fromLocal8Bit(output.mid(6).trimmed());
    // No call log before the signal, so finding one afterwards shows that the signal's exit path
    // wrote it.
    QVERIFY(!QFile::exists(folder + QLatin1Char('/') + callLogFileName));

    ::kill(pid_t(child.processId()), signalNumber);
    QVERIFY(child.waitForFinished(20000));
    output += child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QByteArray errors = child.readAllStandardError();
    QVERIFY2(errors.contains(told), errors.constData());
    QCOMPARE(errors.count("quarn: ending:"), 1);
    QVERIFY2(output.contains("ended 1"), output.constData()); // the engine was shut down once

    for (const QString& name : {QString(accountFileName), QString(contactFileName), QString(callLogFileName)})
        QVERIFY2(QFile::exists(folder + QLatin1Char('/') + name), qPrintable(name));
    QFile log(folder + QLatin1Char('/') + callLogFileName);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.size() > 12); // the finished call is in it
    QDir(folder).removeRecursively();
    // rmdir removes the parent folder only if it is now empty.
    QDir(QFileInfo(folder).path()).rmdir(QFileInfo(folder).path());
}

QTEST_MAIN(PhoneWindowSignalTest)
#include "tst_phonewindow_signal.moc"
