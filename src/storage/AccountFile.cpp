/*
 * Loads and saves the four account records (save flag, brand pin, user name, password) through
 * StoredFile. The password passes through PasswordProtection with the given SecretStore. The save
 * flag is cleared whenever a stored password cannot be recovered on reading or protected on
 * writing.
 */
#include "storage/AccountFile.h"

#include "storage/PasswordProtection.h"
#include "storage/StoredFile.h"

AccountRecord readAccountFile(const DataFolder& folder, SecretStore& secrets)
{
    AccountRecord account;
    QString storedPassword;
    bool passwordDamaged = false;
    StoredFile::read(folder, accountFileName, [&](RecordReader& reader) {
        if (auto savePassword = reader.readInt())
            account.savePassword = *savePassword;
        for (QString* field : {&account.brandPin, &account.userName}) {
            if (auto text = reader.readString())
                *field = *text;
        }
        // Checked before the read. A password record that exists but fails to read counts as
        // damage, while a file that ended or failed earlier simply has no password.
        const bool passwordPresent = !reader.failed() && !reader.atEnd();
        if (auto text = reader.readString())
            storedPassword = *text;
        else
            passwordDamaged = passwordPresent;
    });
    if (passwordDamaged) {
        account.savePassword = 0;
    } else if (!storedPassword.isEmpty()) {
        PasswordProtection protection(secrets);
        if (std::optional<QString> password = protection.unprotect(storedPassword)) {
            account.password = *password;
        } else {
            account.savePassword = 0;
        }
    }
    return account;
}

bool writeAccountFile(const DataFolder& folder, const AccountRecord& account, SecretStore& secrets)
{
    int savePassword = account.savePassword;
    QString storedPassword;
    if (savePassword != 0 && !account.password.isEmpty()) {
        PasswordProtection protection(secrets);
        if (std::optional<QString> sealed = protection.protect(account.password)) {
            storedPassword = *sealed;
        } else {
            // The password then goes out as an empty text, with the flag 0.
            savePassword = 0;
        }
    }
    return StoredFile::write(folder, accountFileName, [&](RecordWriter& writer) {
        writer.writeInt(savePassword);
        writer.writeString(account.brandPin);
        writer.writeString(account.userName);
        writer.writeString(storedPassword);
    });
}
