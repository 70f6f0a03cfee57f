// Whole-file saves and the data folder, against a phone killed mid-save and a loose folder.
#include "RecordBytes.h"
#include "TempDataFolder.h"
#include "storage/StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace {

// This variable is set only in the child process; main checks it first and runs the save instead
// of the tests.
const char* const kChildFolder = "QUARN_CHILD_SAVE_FOLDER";
const QString kFileName = QStringLiteral("contact_Quarn.bin");

// A save of `generation`: big enough to be written in many pieces.
void writeGeneration(RecordWriter& writer, int generation, const std::function<void(int)>& afterRecord = {})
{
    // Writes 64 records, each a 4-byte integer plus a 4096-unit string of about 8 KiB.
    for (int n = 0; n < 64; ++n) {
        writer.writeInt(generation);
        // The letter follows the generation ('b' for 1, 'd' for 3), so the bytes of different
        // generations differ.
        writer.writeString(QString(4096, QChar(u'a' + generation)));
        if (afterRecord)
            afterRecord(n);
    }
}

QByteArray generationBytes(int generation)
{
    return records([&](RecordWriter& w) { writeGeneration(w, generation); });
}

// The child: saves generation 1 whole, then starts generation 2, says so half-way and waits there
// to be killed.
int saveUntilKilled(const QString& folderPath)
{
    const DataFolder folder(folderPath);
    if (!StoredFile::write(folder, kFileName, [](RecordWriter& w) { writeGeneration(w, 1); }))
        return 1;
    StoredFile::write(folder, kFileName, [](RecordWriter& w) {
        writeGeneration(w, 2, [](int n) {
            // Stops inside the 33rd of 64 records, so about half of generation 2 has been handed
            // to the writer.
            if (n != 32)
                return;
            std::fputs("half\n", stdout);
            // Without the flush, the line stays in stdio's buffer and the parent's
            // waitForReadyRead times out.
            std::fflush(stdout);
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(60));
        });
    });
    // The endless sleep keeps the second save from returning, so this line is not reached.
    return 1;
}

int folderMode(const QString& path)
{
    struct stat info
    {
    };
    // Keeps the permission, setuid, setgid and sticky bits, and returns -1 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777)
                                                                   : -1;
}

} // namespace

class TestStoredFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void phoneKilledMidSaveLeavesTheOldFile()
    {
        TempDataFolder data;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildFolder), data.folder().path());
        child.setProcessEnvironment(environment);
        // Runs this same executable; the environment variable sends it into saveUntilKilled.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-o"), QStringLiteral("/dev/null,txt")});
        // Waits for the half-way line before killing, so the kill lands mid-save.
        QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readAllStandardOutput(), QByteArray("half\n"));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));

        // The interrupted save must leave generation 1 exactly as it was, neither mixed nor
        // truncated.
        QCOMPARE(data.readFile(kFileName), generationBytes(1));
        // The next save replaces it whole.
        QVERIFY(StoredFile::write(data.folder(), kFileName, [](RecordWriter& w) { writeGeneration(w, 3); }));
        QCOMPARE(data.readFile(kFileName), generationBytes(3));
    }

    void looseDataFolderIsTightened_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0755") << 0755;
        QTest::newRow("0777") << 0777;
        QTest::newRow("0710") << 0710;
        QTest::newRow("already 0700") << 0700;
    }

    void looseDataFolderIsTightened()
    {
        QFETCH(int, mode);
        TempDataFolder data;
        QVERIFY(QDir().mkpath(data.folder().path()));
        QVERIFY(::chmod(QFile::encodeName(data.folder().path()).constData(), static_cast<mode_t>(mode)) == 0);
        data.writeFile(kFileName, generationBytes(1));

        // The first thing a start does is read its files.
        QVERIFY(StoredFile::read(data.folder(), kFileName, [](RecordReader&) {}));
        // Reading alone must tighten the folder to owner-only and leave the file's contents
        // unchanged.
        QCOMPARE(folderMode(data.folder().path()), 0700);
        QCOMPARE(data.readFile(kFileName), generationBytes(1));
    }
};

int main(int argc, char** argv)
{
    // The child branch returns before a QCoreApplication is built or any test runs.
    if (qEnvironmentVariableIsSet(kChildFolder))
        return saveUntilKilled(qEnvironmentVariable(kChildFolder));
    QCoreApplication app(argc, argv);
    TestStoredFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storedfile.moc"
