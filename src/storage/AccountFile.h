#pragma once

#include <QString>

class DataFolder;
class SecretStore;

inline constexpr QLatin1StringView accountFileName("account_Quarn.bin");

// The account in use, as the account file holds it.
struct AccountRecord
{
    int savePassword = 0; // nonzero: log in without the login dialog at the next start
    QString brandPin;
    QString userName;
    QString password;

    bool operator==(const AccountRecord&) const = default;
};

// Reads the account file. Fields up to the first record that cannot be read keep their values; the
// rest stay 0 or empty. A saved password that can no longer be opened, or whose record is cut short,
// reads as empty, with savePassword 0, so the next start asks for it instead of failing to log in.
AccountRecord readAccountFile(const DataFolder& folder, SecretStore& secrets);

// Replaces the account file (owner-only). With savePassword 0 the password record is empty. With
// savePassword set the password is stored protected; when no secure storage answers, savePassword 0
// and an empty password are written instead, so a password is never stored in the clear.
bool writeAccountFile(const DataFolder& folder, const AccountRecord& account, SecretStore& secrets);
