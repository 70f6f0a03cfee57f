/*
 * Exercises SecretServiceStore together with the account file; each test skips depending on
 * QUARN_EXPECT_NO_KEYRING. With a keyring, an account written through one store object must read
 * back equal through a new one, and the stored key must be 32 bytes. Without a keyring, lookups
 * and stores fail, but writing the account still succeeds and reading it back gives no saved
 * password.
 */
#include "TempDataFolder.h"
#include "storage/AccountFile.h"
#include "storage/PasswordProtection.h"
#include "storage/SecretServiceStore.h"

#include <QElapsedTimer>
#include <QTest>

// Runs against a real Secret Service (gnome-keyring in a private D-Bus session, started by
// run-with-keyring.sh) or, with QUARN_EXPECT_NO_KEYRING set, on a session bus where none answers.
class TestSecretService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passwordRoundTrip()
    {
        if (qEnvironmentVariableIsSet("QUARN_EXPECT_NO_KEYRING"))
            QSKIP("no keyring in this run");
        SecretServiceStore store;
        TempDataFolder data;
        const AccountRecord account{1, QStringLiteral("4711"), QStringLiteral("frank"),
                                    QStringLiteral("p\u00e4ss word")};
        QVERIFY(writeAccountFile(data.folder(), account, store));
        // Looks for the UTF-16 little-endian bytes of "word" from the password, which would mean
        // it was stored in clear.
        QVERIFY(!data.readFile(accountFileName).contains(QByteArray("w\0o\0r\0d\0", 8)));

        // A fresh store object (a new run) finds the same key.
        SecretServiceStore nextRun;
        QCOMPARE(readAccountFile(data.folder(), nextRun), account);
        const std::optional<QByteArray> key = nextRun.lookupKey();
        QVERIFY(key);
        QCOMPARE(key->size(), 32);
    }

    void noSecureStorageAnswersQuickly()
    {
        if (!qEnvironmentVariableIsSet("QUARN_EXPECT_NO_KEYRING"))
            QSKIP("a keyring runs in this run");
        SecretServiceStore store;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(store.lookupKey(), std::nullopt);
        QVERIFY(!store.storeKey(QByteArray(32, 'x')));

        TempDataFolder data;
        QVERIFY(writeAccountFile(data.folder(),
                                 {1, QStringLiteral("1"), QStringLiteral("g"), QStringLiteral("pw")}, store));
        const AccountRecord read = readAccountFile(data.folder(), store);
        QCOMPARE(read.savePassword, 0);
        QCOMPARE(read.password, QString());
        // The elapsed time is only logged; no limit is checked.
        qInfo() << "no-keyring path took" << timer.elapsed() << "ms";
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"
