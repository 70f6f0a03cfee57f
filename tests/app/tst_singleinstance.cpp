// The single-instance lock against the ways a previous phone can leave it behind.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

namespace {

const char* const kChildFolder = "QUARN_CHILD_LOCK_FOLDER";

// Starts this test program again as a phone that takes the lock in `folder` and then waits to be
// killed. Returns once the child holds the lock.
bool startLockHolder(QProcess& child, const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), folder);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-o"), QStringLiteral("/dev/null,txt")});
    return child.waitForReadyRead(10000) && child.readAllStandardOutput() == "locked\n";
}

void writeLockFile(const QString& folder, qint64 pid)
{
    QFile file(QDir(folder).filePath(SingleInstance::lockFileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString content = QString::number(pid) + QLatin1Char('\n') + QCoreApplication::applicationName() +
                            QLatin1Char('\n') + QSysInfo::machineHostName() + QLatin1Char('\n');
    file.write(content.toUtf8());
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void liveHolderKeepsTheLock()
    {
        QTemporaryDir runtime;
        QProcess child;
        QVERIFY(startLockHolder(child, runtime.path()));
        SingleInstance second(runtime.path());
        QVERIFY(!second.acquire());
        child.kill();
        QVERIFY(child.waitForFinished(10000));
    }

    void lockOfAKilledPhoneIsTakenOver()
    {
        QTemporaryDir runtime;
        QProcess child;
        QVERIFY(startLockHolder(child, runtime.path()));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QVERIFY(QFile::exists(QDir(runtime.path()).filePath(SingleInstance::lockFileName())));

        SingleInstance next(runtime.path());
        QVERIFY(next.acquire());
        SingleInstance third(runtime.path());
        QVERIFY(!third.acquire());
    }

    // In a fresh process namespace (a sandbox, a container, a restarted session that kept its
    // runtime folder) the killed phone's process id can come back as this phone's own, or as
    // another live program's.
    void lockNamingALiveProcessThatHoldsNothingIsTakenOver_data()
    {
        QTest::addColumn<bool>("ownProcess");
        QTest::newRow("this process") << true;
        QTest::newRow("another phone-named process") << false;
    }

    void lockNamingALiveProcessThatHoldsNothingIsTakenOver()
    {
        QFETCH(bool, ownProcess);
        QTemporaryDir runtime;
        QTemporaryDir otherFolder;
        QProcess other;
        if (!ownProcess)
            QVERIFY(startLockHolder(other, otherFolder.path()));
        writeLockFile(runtime.path(), ownProcess ? QCoreApplication::applicationPid() : other.processId());

        SingleInstance next(runtime.path());
        QVERIFY(next.acquire());
        if (!ownProcess) {
            other.kill();
            QVERIFY(other.waitForFinished(10000));
        }
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kChildFolder)) {
        QCoreApplication app(argc, argv);
        SingleInstance instance(qEnvironmentVariable(kChildFolder));
        if (!instance.acquire())
            return 1;
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(60));
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
