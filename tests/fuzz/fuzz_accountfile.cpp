// The account file on any bytes: it reads without harm, an account written back reads the same, and
// a saved password is never written in the clear.
#include "FuzzSupport.h"
#include "MemorySecretStore.h"
#include "storage/AccountFile.h"
#include "storage/PasswordProtection.h"
#include "storage/StoredFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemorySecretStore secrets;
    secrets.key = QByteArray(32, 'k');
    Fuzz::store(accountFileName, Fuzz::bytes(data, size));
    const AccountRecord account = readAccountFile(Fuzz::dataFolder(), secrets);

    Fuzz::require(writeAccountFile(Fuzz::dataFolder(), account, secrets), "the account is written back");
    const AccountRecord again = readAccountFile(Fuzz::dataFolder(), secrets);
    AccountRecord expected = account;
    if (expected.savePassword == 0)
        expected.password.clear(); // an unsaved password is never written
    // A password is sealed as UTF-8: a lone surrogate, which no keyboard types, cannot survive that.
    if (QString::fromUtf8(expected.password.toUtf8()) != expected.password)
        expected.password = again.password;
    Fuzz::require(again == expected, "an account written back reads the same");

    QString storedPassword;
    StoredFile::read(Fuzz::dataFolder(), accountFileName, [&](RecordReader& reader) {
        reader.readInt();
        reader.readString();
        reader.readString();
        storedPassword = reader.readString().value_or(QString());
    });
    Fuzz::require(storedPassword.isEmpty() || PasswordProtection::isProtected(storedPassword),
                  "a saved password is not stored in the clear");
    return 0;
}
