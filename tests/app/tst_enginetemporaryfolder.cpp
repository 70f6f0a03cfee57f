#include "app/ProcessHardening.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// What a crashed run's engine left in its temporary folder is gone at the next start, and the engine
// of this run is given that folder for its own.
class TestEngineTemporaryFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leftoversOfACrashAreRemoved()
    {
        qputenv("TMPDIR", "/tmp");
        QTemporaryDir runtime;
        const QString left = runtime.filePath(QStringLiteral("quarn-engine/quarn-engine-Ab12Cd"));
        QVERIFY(QDir().mkpath(left));
        QFile log(left + QStringLiteral("/engine.log"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("call 1 ...");
        log.close();
        QFile lock(runtime.filePath(QStringLiteral("Quarn 1.1.3.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();

        const QString folder = prepareEngineTemporaryFolder(runtime.path());

        QCOMPARE(folder, runtime.filePath(QStringLiteral("quarn-engine")));
        QVERIFY(QDir(folder).isEmpty());
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        QVERIFY(lock.exists()); // nothing else in the runtime folder is touched
        // Handed to the engine, not put in the environment that the phone's children inherit.
        QCOMPARE(qEnvironmentVariable("TMPDIR"), QStringLiteral("/tmp"));
    }

    void noRuntimeFolderNoChange()
    {
        qputenv("TMPDIR", "/tmp");
        QCOMPARE(prepareEngineTemporaryFolder(QString()), QString());
        QCOMPARE(qEnvironmentVariable("TMPDIR"), QStringLiteral("/tmp"));
    }
};

QTEST_GUILESS_MAIN(TestEngineTemporaryFolder)
#include "tst_enginetemporaryfolder.moc"
