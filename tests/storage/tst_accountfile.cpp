/*
 * Checks how the account record (save-password flag, brand pin, user name, password) is written to
 * and read from its file in the data folder. A saved password is sealed by PasswordProtection with
 * a key from the secret store and stored as text marked qsp1:, so reading it back needs the same
 * key. Any failure to unseal gives back the record with the flag cleared and the password empty.
 * Other tests cover the file and folder modes, overwriting a longer file, a missing parent folder,
 * and a file name taken by a folder.
 */
#include "MemorySecretStore.h"
#include "RecordBytes.h"
#include "TempDataFolder.h"
#include "storage/AccountFile.h"
#include "storage/PasswordProtection.h"
#include "storage/RecordWriter.h"
#include "storage/StoredFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

// Owner, group and other bits; Qt's "user" bits say what this process may do, not the mode.
constexpr int modeBits = 0x7077;

} // namespace

class TestAccountFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file at all
        QTest::addColumn<int>("savePassword");
        QTest::addColumn<QString>("brandPin");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");

        QTest::newRow("missing") << QByteArray() << 0 << QString() << QString() << QString();
        QTest::newRow("only the integer 1")
            << QByteArray::fromHex("01000000") << 1 << QString() << QString() << QString();
        const QByteArray full = records([](RecordWriter& w) {
            w.writeInt(0);
            w.writeString(QStringLiteral("1234"));
            w.writeString(QStringLiteral("alice"));
            w.writeString(QStringLiteral("plain"));
        });
        QTest::newRow("complete, plain password") << full << 0 << "1234"
                                                  << "alice"
                                                  << "plain";
        // Dropping the last 17 bytes ends the file inside the user name record: the pin stays,
        // while the user name and password read empty.
        QTest::newRow("truncated in the user name")
            << full.left(full.size() - 17) << 0 << "1234" << QString() << QString();
        // Records in this narrower byte form are read as well.
        QTest::newRow("narrow records")
            << QByteArray::fromHex("010000000331323305626f62627903707764") << 1 << "123"
            << "bobby"
            << "pwd";
    }

    void readsWhatTheFileHolds()
    {
        QFETCH(QByteArray, file);
        TempDataFolder data;
        MemorySecretStore secrets;
        if (!file.isEmpty())
            data.writeFile(accountFileName, file);
        const AccountRecord account = readAccountFile(data.folder(), secrets);
        QTEST(account.savePassword, "savePassword");
        QTEST(account.brandPin, "brandPin");
        QTEST(account.userName, "userName");
        QTEST(account.password, "password");
    }

    void savedPasswordIsProtectedAndReadsBack()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        const AccountRecord account{1, QStringLiteral("99"), QStringLiteral("carol"),
                                    QStringLiteral("s3cret!")};
        QVERIFY(writeAccountFile(data.folder(), account, secrets));

        const QByteArray bytes = data.readFile(accountFileName);
        // The file must not hold the plain password as UTF-16 text, but must hold the qsp1: marker
        // of the sealed one.
        QVERIFY(!bytes.contains(QByteArray("s\0"
                                           "3\0"
                                           "c\0",
                                           6)));
        QVERIFY(bytes.contains(QByteArray("q\0s\0p\0"
                                          "1\0:\0",
                                          10)));
        // The file is readable and writable by its owner only.
        QCOMPARE(QFileInfo(data.filePath(accountFileName)).permissions() & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(readAccountFile(data.folder(), secrets), account);

        // Another user's key (or a lost one) cannot open it: the next start asks again.
        MemorySecretStore otherUser;
        otherUser.key = QByteArray(32, 'k');
        const AccountRecord lost = readAccountFile(data.folder(), otherUser);
        QCOMPARE(lost.savePassword, 0);
        QCOMPARE(lost.password, QString());
        // Only the password is lost; the other records still read.
        QCOMPARE(lost.userName, QStringLiteral("carol"));
    }

    void eachSaveSealsWithAFreshNonce()
    {
        MemorySecretStore secrets;
        PasswordProtection protection(secrets);
        const std::optional<QString> first = protection.protect(QStringLiteral("same"));
        const std::optional<QString> second = protection.protect(QStringLiteral("same"));
        QVERIFY(first && second);
        // Sealing the same text twice gives different results, and each still opens.
        QVERIFY(*first != *second);
        QCOMPARE(protection.unprotect(*first), QStringLiteral("same"));
        QCOMPARE(protection.unprotect(*second), QStringLiteral("same"));
    }

    void damagedSealedPasswordReadsEmpty_data()
    {
        QTest::addColumn<int>("cut");             // bytes cut off the end of the file
        QTest::addColumn<int>("offset");          // byte of the sealed data flipped; -1: none
        QTest::addColumn<QString>("replacement"); // replaces the whole record when not empty

        // Offsets 0, 13 and 33 of the decoded sealed data flip a bit in the nonce, the cipher text
        // and the tag; every row must read back with the flag cleared and no password.
        QTest::newRow("nonce changed") << 0 << 0 << QString();
        QTest::newRow("cipher text changed") << 0 << 13 << QString();
        QTest::newRow("tag changed") << 0 << 33 << QString();
        QTest::newRow("file cut inside the record") << 9 << -1 << QString();
        QTest::newRow("file cut after the length") << 106 << -1 << QString();
        QTest::newRow("sealed data shortened")
            << 0 << -1 << QStringLiteral("qsp1:AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBka");
        QTest::newRow("not base64") << 0 << -1 << QStringLiteral("qsp1:*not base64*");
        QTest::newRow("marker only") << 0 << -1 << QStringLiteral("qsp1:");
    }

    void damagedSealedPasswordReadsEmpty()
    {
        QFETCH(int, cut);
        QFETCH(int, offset);
        QFETCH(QString, replacement);
        TempDataFolder data;
        MemorySecretStore secrets;
        QString sealed = *PasswordProtection(secrets).protect(QStringLiteral("s3cret!"));
        if (offset >= 0) {
            // Strip the five-character qsp1: marker, flip the lowest bit of one byte and encode
            // again, so that only the sealed bytes change.
            QByteArray raw = QByteArray::fromBase64(sealed.mid(5).toLatin1());
            raw[offset] = static_cast<char>(raw[offset] ^ 0x01);
            sealed = QStringLiteral("qsp1:") + QString::fromLatin1(raw.toBase64());
        }
        if (!replacement.isEmpty())
            sealed = replacement;
        const QByteArray file = records([&](RecordWriter& w) {
            w.writeInt(1);
            w.writeString(QStringLiteral("99"));
            w.writeString(QStringLiteral("carol"));
            w.writeString(sealed);
        });
        // cut trims the finished file from its end, so the damage lands in the last record, the
        // sealed password.
        data.writeFile(accountFileName, file.left(file.size() - cut));

        QCOMPARE(readAccountFile(data.folder(), secrets),
                 (AccountRecord{0, QStringLiteral("99"), QStringLiteral("carol"), QString()}));
    }

    void withoutSecureStorageThePasswordIsNotSaved()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        // With no secure storage the write still succeeds, but the password is not kept and the
        // flag reads back as 0.
        secrets.available = false;
        QVERIFY(writeAccountFile(
            data.folder(), {1, QStringLiteral("5"), QStringLiteral("dave"), QStringLiteral("pw")}, secrets));
        const AccountRecord read = readAccountFile(data.folder(), secrets);
        QCOMPARE(read, (AccountRecord{0, QStringLiteral("5"), QStringLiteral("dave"), QString()}));
    }

    void savePasswordZeroWritesAnEmptyPasswordRecord()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        // Flag 0 writes an empty password record, whatever password the record holds.
        QVERIFY(writeAccountFile(
            data.folder(), {0, QStringLiteral("7"), QStringLiteral("eve"), QStringLiteral("pw")}, secrets));
        QCOMPARE(data.readFile(accountFileName), records([](RecordWriter& w) {
                     w.writeInt(0);
                     w.writeString(QStringLiteral("7"));
                     w.writeString(QStringLiteral("eve"));
                     w.writeString(QString());
                 }));
    }

    void savingOverALongerFileLeavesNoTail()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        data.writeFile(accountFileName, records([](RecordWriter& w) {
                           w.writeInt(1);
                           w.writeString(QString(300, QLatin1Char('p')));
                           w.writeString(QString(300, QLatin1Char('u')));
                           w.writeString(QString(300, QLatin1Char('w')));
                       }));
        const AccountRecord shorter{0, QStringLiteral("1"), QStringLiteral("f"), QString()};
        QVERIFY(writeAccountFile(data.folder(), shorter, secrets));
        // 20 bytes: 4 for the int, 4 for each of the three string records on top of its text, and
        // 2 for each of the one-character pin and user name; any leftover of the long file would
        // show here.
        QCOMPARE(data.readFile(accountFileName).size(), 4 + 3 * 4 + 2 * 2);
        QCOMPARE(readAccountFile(data.folder(), secrets), shorter);
    }

    void folderIsCreatedPrivate()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        // The folder does not exist before the write; writing creates it with owner-only access.
        QVERIFY(!QFileInfo::exists(data.folder().path()));
        QVERIFY(writeAccountFile(data.folder(), {0, QStringLiteral("1"), QStringLiteral("g"), QString()},
                                 secrets));
        QCOMPARE(QFileInfo(data.folder().path()).permissions() & modeBits,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void missingParentPrintsTheLineAndWritesNothing()
    {
        // The line goes to standard output, so look at it from a child process.
        if (qEnvironmentVariableIsSet("QUARN_CHILD_MISSING_PARENT")) {
            DataFolder folder(qEnvironmentVariable("QUARN_CHILD_MISSING_PARENT"));
            MemorySecretStore secrets;
            const bool written =
                writeAccountFile(folder, {1, QStringLiteral("1"), QString(), QString()}, secrets);
            // Exit code 0 tells the parent that the write failed, as expected.
            std::exit(written ? 1 : 0);
        }
        TempDataFolder data;
        const QString folder = data.root() + QStringLiteral("/no/such/parent/Quarn");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUARN_CHILD_MISSING_PARENT"), folder);
        child.setProcessEnvironment(environment);
        // Run this binary again for this one test; -o /dev/null,txt sends the test log away, so
        // standard output holds only the program's line.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-o"), QStringLiteral("/dev/null,txt"),
                     QStringLiteral("missingParentPrintsTheLineAndWritesNothing")});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), QByteArray("CreateDirectory failed (2)\n"));
        // No missing parent is created along the way, so the folder still does not exist.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void unwritableFileFailsQuietly()
    {
        TempDataFolder data;
        MemorySecretStore secrets;
        QVERIFY(data.folder().ensure());
        QVERIFY(QDir().mkpath(data.filePath(accountFileName))); // the name is taken by a folder
        QVERIFY(!writeAccountFile(data.folder(), {0, QStringLiteral("1"), QString(), QString()}, secrets));
        // Reading the blocked name gives the empty default record.
        QCOMPARE(readAccountFile(data.folder(), secrets), AccountRecord{});
    }
};

QTEST_GUILESS_MAIN(TestAccountFile)
#include "tst_accountfile.moc"
