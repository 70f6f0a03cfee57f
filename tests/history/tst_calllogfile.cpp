/*
 * Tests how the call log is saved to and loaded from its file. Saving is checked for the exact
 * bytes it writes. Loading is checked on short, cut, gapped and oversized files, and against the
 * log's capacity. Further tests cover the log's own store operations, the message printed when the
 * folder's parent is missing, and the exit save that writes contacts, call log and account
 * together. The helpers build logs and files from plain lists of numbers through entryFor, so each
 * row can state what it expects as lists of numbers only.
 */
#include "CallLogBytes.h"
#include "MemorySecretStore.h"
#include "TempDataFolder.h"
#include "app/ExitSave.h"
#include "contacts/ContactFile.h"
#include "contacts/ContactList.h"
#include "history/CallLogFile.h"
#include "storage/AccountFile.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {

// What `run` printed on standard output.
QByteArray capturedStdout(const std::function<void()>& run)
{
    // A capture file that cannot be opened returns text that no expected output equals, so the
    // comparison fails rather than passing silently.
    QTemporaryFile capture;
    if (!capture.open())
        return "capture failed";
    // Flushing first keeps output buffered before the call out of the capture, and the flush after
    // the call pushes the call's own output into the file before standard output is restored.
    std::fflush(stdout);
    // The original descriptor is kept so that it can be put back after the run.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(capture.handle(), STDOUT_FILENO);
    run();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    // The text is read back from the start of the file, whatever position the file had reached.
    capture.seek(0);
    return capture.readAll();
}

QStringList numbers(const CallLog& log, CallCategory category)
{
    QStringList out;
    for (int i = 0; i < log.count(category); ++i)
        out << log.entry(category, i).number;
    return out;
}

// Every entry gets a duration here, including missed calls, so a save of this log matching fileOf
// also shows that the missed-call durations are dropped.
CallLog logOf(const QStringList& dialed, const QStringList& received, const QStringList& missed)
{
    CallLog log;
    for (const QString& n : dialed)
        log.append(CallCategory::Dialed, entryFor(n));
    for (const QString& n : received)
        log.append(CallCategory::Received, entryFor(n));
    for (const QString& n : missed)
        log.append(CallCategory::Missed, entryFor(n)); // a duration in memory is never written
    return log;
}

// The expected layout: the three counts in dialed, received, missed order, then each category's
// entries in that order. There are four strings per entry, except for missed calls, which have
// three and no duration.
QByteArray fileOf(const QStringList& dialed, const QStringList& received, const QStringList& missed)
{
    return records([&](RecordWriter& w) {
        w.writeInt(static_cast<int>(dialed.size()));
        w.writeInt(static_cast<int>(received.size()));
        w.writeInt(static_cast<int>(missed.size()));
        for (const QString& n : dialed)
            writeEntry(w, entryFor(n));
        for (const QString& n : received)
            writeEntry(w, entryFor(n));
        for (const QString& n : missed)
            writeEntry(w, entryFor(n), false);
    });
}

} // namespace

class TestCallLogFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesTheExactFormat_data()
    {
        QTest::addColumn<QStringList>("dialed");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QStringList>("missed");

        QTest::newRow("empty") << QStringList() << QStringList() << QStringList();
        QTest::newRow("one dialed call") << QStringList{"100"} << QStringList() << QStringList();
        QTest::newRow("3, 0, 2") << QStringList{"1", "2", "3"} << QStringList() << QStringList{"7", "8"};
        QTest::newRow("all three") << QStringList{"1"} << QStringList{"2", "3"} << QStringList{"4"};
    }

    void savesTheExactFormat()
    {
        QFETCH(QStringList, dialed);
        QFETCH(QStringList, received);
        QFETCH(QStringList, missed);
        TempDataFolder data;
        // The saved bytes must equal the hand-built file, and reloading must give the same numbers
        // back in each category.
        QCOMPARE(saveCallLog(data.folder(), logOf(dialed, received, missed)), CallLogSave::Saved);
        const QByteArray file = data.readFile(callLogFileName);
        QCOMPARE(file, fileOf(dialed, received, missed));

        CallLog reloaded;
        QVERIFY(loadCallLog(data.folder(), reloaded));
        QCOMPARE(numbers(reloaded, CallCategory::Dialed), dialed);
        QCOMPARE(numbers(reloaded, CallCategory::Received), received);
        QCOMPARE(numbers(reloaded, CallCategory::Missed), missed);
        // The duration comes back empty because the missed-call records never held one.
        if (!missed.isEmpty())
            QCOMPARE(reloaded.entry(CallCategory::Missed, 0).duration, QString());
        if (!dialed.isEmpty())
            QCOMPARE(reloaded.entry(CallCategory::Dialed, 0), entryFor(dialed.at(0)));
    }

    void oneDialedCallIsThreeIntegersAndFourStrings()
    {
        CallLog log;
        log.append(CallCategory::Dialed,
                   CallLogEntry{QStringLiteral("a"), QStringLiteral("1"), QString(), QString()});
        TempDataFolder data;
        QCOMPARE(saveCallLog(data.folder(), log), CallLogSave::Saved);
        // Twelve bytes of counts come first, then four string records. The time and duration are
        // the two empty ones, so an empty text is still written as a record.
        QCOMPARE(data.readFile(callLogFileName), QByteArray::fromHex("010000000000000000000000"
                                                                     "fffeff016100"
                                                                     "fffeff013100"
                                                                     "fffeff00"
                                                                     "fffeff00"));
    }

    void loadsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<QStringList>("dialed");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<QStringList>("missed");

        QTest::newRow("no file") << QByteArray() << QStringList() << QStringList() << QStringList();
        QTest::newRow("counts 0, 0, 0") << QByteArray::fromHex("000000000000000000000000") << QStringList()
                                        << QStringList() << QStringList();
        // A file too short to hold all three counts loads as an empty log and still counts as
        // loaded.
        QTest::newRow("only two counts")
            << QByteArray::fromHex("0100000001000000") << QStringList() << QStringList() << QStringList();

        const QByteArray full = fileOf({"d1", "d2"}, {"r1", "r2", "r3"}, {"m1"});
        // Cut inside the time of the third received call: its name and number stay.
        const QByteArray cut = records([](RecordWriter& w) {
                                   w.writeInt(2);
                                   w.writeInt(3);
                                   w.writeInt(1);
                                   writeEntry(w, entryFor(QStringLiteral("d1")));
                                   writeEntry(w, entryFor(QStringLiteral("d2")));
                                   writeEntry(w, entryFor(QStringLiteral("r1")));
                                   writeEntry(w, entryFor(QStringLiteral("r2")));
                                   w.writeString(QStringLiteral("r3 name"));
                                   w.writeString(QStringLiteral("r3"));
                               }) +
                               QByteArray::fromHex("fffeff07720033");
        QTest::newRow("whole") << full << QStringList{"d1", "d2"} << QStringList{"r1", "r2", "r3"}
                               << QStringList{"m1"};
        QTest::newRow("ends inside the received calls")
            << cut << QStringList{"d1", "d2"} << QStringList{"r1", "r2", "r3"} << QStringList();

        // The count of 3 makes the loader read past all three dialed entries. The entry with no
        // number and everything after it in that category are dropped, and reading carries on with
        // the received calls.
        const QByteArray gap = records([](RecordWriter& w) {
            w.writeInt(3);
            w.writeInt(1);
            w.writeInt(0);
            writeEntry(w, entryFor(QStringLiteral("d1")));
            writeEntry(w, CallLogEntry{QStringLiteral("no number"), {}, {}, {}});
            writeEntry(w, entryFor(QStringLiteral("d3")));
            writeEntry(w, entryFor(QStringLiteral("r1")));
        });
        QTest::newRow("empty number ends its category only")
            << gap << QStringList{"d1"} << QStringList{"r1"} << QStringList();
        // A negative count loads no dialed calls, and the next record is taken as the first
        // received call.
        QTest::newRow("negative count") << records([](RecordWriter& w) {
            w.writeInt(-1);
            w.writeInt(1);
            w.writeInt(0);
            writeEntry(w, entryFor(QStringLiteral("r1")));
        }) << QStringList() << QStringList{"r1"}
                                        << QStringList();
        // A count larger than the file reads until the data ends. So the received and missed
        // counts of 1 find nothing left, and those categories stay empty.
        QTest::newRow("count larger than the file") << records([](RecordWriter& w) {
            w.writeInt(0x7fffffff);
            w.writeInt(1);
            w.writeInt(1);
            writeEntry(w, entryFor(QStringLiteral("d1")));
        }) << QStringList{"d1"} << QStringList() << QStringList();
    }

    void loadsWhatTheFileHolds()
    {
        QFETCH(QByteArray, file);
        TempDataFolder data;
        if (!file.isEmpty())
            data.writeFile(callLogFileName, file);
        CallLog log;
        // An entry put in before loading must not survive: each row expects only what the file
        // holds, so loading replaces the whole log, even when there is no file.
        log.append(CallCategory::Missed, entryFor(QStringLiteral("left over")));
        QVERIFY(loadCallLog(data.folder(), log));
        QTEST(numbers(log, CallCategory::Dialed), "dialed");
        QTEST(numbers(log, CallCategory::Received), "received");
        QTEST(numbers(log, CallCategory::Missed), "missed");
    }

    // The file ends before the duration, yet the entry is kept with the three texts that were read
    // and an empty duration.
    void partialEntryKeepsWhatWasRead()
    {
        TempDataFolder data;
        data.writeFile(callLogFileName, records([](RecordWriter& w) {
                           w.writeInt(1);
                           w.writeInt(0);
                           w.writeInt(0);
                           w.writeString(QStringLiteral("Ann"));
                           w.writeString(QStringLiteral("42"));
                           w.writeString(QStringLiteral("10:00:00 Mon Jan-01-2024"));
                       }));
        CallLog log;
        QVERIFY(loadCallLog(data.folder(), log));
        QCOMPARE(log.count(CallCategory::Dialed), 1);
        QCOMPARE(log.entry(CallCategory::Dialed, 0), (CallLogEntry{QStringLiteral("Ann"),
                                                                   QStringLiteral("42"),
                                                                   QStringLiteral("10:00:00 Mon Jan-01-2024"),
                                                                   {}}));
    }

    // With 150 dialed calls in the file, only the first capacity of them are kept. The rest are
    // still read past, so the received calls that follow load correctly and the dialed list stays
    // full.
    void countsAboveTheCapacityReadUpToIt()
    {
        QStringList many, two{"r1", "r2"};
        for (int i = 0; i < 150; ++i)
            many << QString::number(i);
        TempDataFolder data;
        data.writeFile(callLogFileName, fileOf(many, two, {}));
        CallLog log;
        QVERIFY(loadCallLog(data.folder(), log));
        QCOMPARE(numbers(log, CallCategory::Dialed), many.mid(0, CallLog::capacity));
        QCOMPARE(numbers(log, CallCategory::Received), two);
        QVERIFY(!log.append(CallCategory::Dialed, entryFor(QStringLiteral("full"))));
    }

    void storeOperations()
    {
        CallLog log = logOf({"1", "2", "3", "4"}, {"r"}, {});
        log.removeAt(CallCategory::Dialed, 1);
        QCOMPARE(numbers(log, CallCategory::Dialed), (QStringList{"1", "3", "4"}));
        // Dropping two from 1, 3, 4 leaves 4, so the oldest calls are the first in the list.
        // Asking to drop more calls than there are empties the category.
        log.dropOldest(CallCategory::Dialed, 2);
        QCOMPARE(numbers(log, CallCategory::Dialed), QStringList{"4"});
        log.dropOldest(CallCategory::Dialed, 5);
        QCOMPARE(log.count(CallCategory::Dialed), 0);
        // An entry without a number is refused, just as it is when loading.
        QVERIFY(!log.append(CallCategory::Dialed, CallLogEntry{QStringLiteral("no number"), {}, {}, {}}));
        log.clear(CallCategory::Received);
        QCOMPARE(log.count(CallCategory::Received), 0);
        QCOMPARE(categoryForLabel(QStringLiteral("Missed Calls")), std::optional(CallCategory::Missed));
        QCOMPARE(categoryLabel(CallCategory::Received), QStringLiteral("Received Calls"));
        // Only the full label names a category; a shortened label gives no category.
        QCOMPARE(categoryForLabel(QStringLiteral("Missed")), std::nullopt);
    }

    // A missing parent folder makes both load and save print the same line and fail. The load also
    // leaves the log empty, and the save reports FolderMissing instead of creating the folders.
    void missingParentFolderIsReported()
    {
        TempDataFolder data;
        const DataFolder nowhere(data.root() + QStringLiteral("/missing/Quarn"));
        CallLog log = logOf({"1"}, {}, {});
        bool loaded = true;
        QCOMPARE(capturedStdout([&] { loaded = loadCallLog(nowhere, log); }),
                 QByteArray("CreateDirectory failed (2)\n"));
        QVERIFY(!loaded);
        QCOMPARE(log.count(CallCategory::Dialed), 0);
        CallLogSave saved = CallLogSave::Saved;
        QCOMPARE(capturedStdout([&] { saved = saveCallLog(nowhere, log); }),
                 QByteArray("CreateDirectory failed (2)\n"));
        QCOMPARE(saved, CallLogSave::FolderMissing);
    }

    // All three files are written and read back equal. The contact list here uses the contact
    // file's own loader.
    void exitSaveWritesContactsCallLogAndAccount()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        ContactList contacts;
        ContactRecord ann;
        ann.name = QStringLiteral("Ann");
        ann.phone = QStringLiteral("1");
        contacts.add(ann);
        const AccountRecord account{0, QStringLiteral("77"), QStringLiteral("alice"), QString()};
        QCOMPARE(saveFilesForExit(data.folder(), contacts, logOf({"1"}, {}, {}), account, secrets),
                 ExitSave::Done);

        ContactList contactsBack;
        QVERIFY(loadContacts(data.folder(), contactsBack));
        QCOMPARE(contactsBack.count(), 1);
        QCOMPARE(data.readFile(callLogFileName), fileOf({"1"}, {}, {}));
        QCOMPARE(readAccountFile(data.folder(), secrets), account);

        // A first run with nothing added writes empty files.
        TempDataFolder fresh;
        // The contact file is a single zero count and the call log three zero counts. This call
        // writes no account file.
        QCOMPARE(saveContactsAndCallLog(fresh.folder(), ContactList{}, CallLog{}), ExitSave::Done);
        QCOMPARE(fresh.readFile(contactFileName), QByteArray::fromHex("00000000"));
        QCOMPARE(fresh.readFile(callLogFileName), QByteArray::fromHex("000000000000000000000000"));
        QVERIFY(!QFile::exists(fresh.filePath(accountFileName)));
    }

    // Unlike loadCallLog and saveCallLog, the exit save prints nothing when the parent is missing.
    // It also creates neither the parent nor the folder.
    void exitSaveWithoutTheFoldersParentSavesNothingQuietly()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        const DataFolder nowhere(data.root() + QStringLiteral("/missing/Quarn"));
        ExitSave result = ExitSave::Done;
        QCOMPARE(capturedStdout([&] {
                     result = saveFilesForExit(nowhere, ContactList{}, CallLog{}, AccountRecord{}, secrets);
                 }),
                 QByteArray());
        QCOMPARE(result, ExitSave::FolderMissing);
        QVERIFY(!QDir(data.root() + QStringLiteral("/missing")).exists());
    }

    void unwritableFilesAreSkippedAndTheAccountStillSaved_data()
    {
        QTest::addColumn<QString>("blocked");

        // Each file stands on its own: a contact file that cannot be written still lets the call log
        // be saved, and the other way round.
        QTest::newRow("contacts") << QString(contactFileName);
        QTest::newRow("call log") << QString(callLogFileName);
    }

    // A directory takes the blocked file's name, so only that file fails to be written. The other
    // file and the account are still saved, and the result is still Done.
    void unwritableFilesAreSkippedAndTheAccountStillSaved()
    {
        QFETCH(QString, blocked);
        TempDataFolder data;
        MemorySecretStore secrets;
        data.folder().ensure();
        // A folder in the file's place cannot be replaced by a file.
        QVERIFY(QDir().mkpath(data.filePath(blocked) + QStringLiteral("/inside")));
        const AccountRecord account{0, QStringLiteral("77"), QStringLiteral("bob"), QString()};
        QCOMPARE(saveFilesForExit(data.folder(), ContactList{}, logOf({"1"}, {}, {}), account, secrets),
                 ExitSave::Done);
        QCOMPARE(QFileInfo(data.filePath(callLogFileName)).isFile(), blocked != callLogFileName);
        QCOMPARE(QFileInfo(data.filePath(contactFileName)).isFile(), blocked != contactFileName);
        QCOMPARE(readAccountFile(data.folder(), secrets), account);
    }
};

QTEST_GUILESS_MAIN(TestCallLogFile)
#include "tst_calllogfile.moc"
