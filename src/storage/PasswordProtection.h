#pragma once

#include <QString>

#include <optional>

class SecretStore;

// Protects a saved password for the current user: AES-256-GCM under a random per-user key kept in
// the secure storage. The protected form is text, "qsp1:" followed by base64 of nonce, cipher text
// and tag, so it fits a string record and can be told apart from a plain-text password.
class PasswordProtection
{
public:
    explicit PasswordProtection(SecretStore& store);

    // The protected form, or nullopt when no secure storage answers (nothing may then be saved).
    std::optional<QString> protect(const QString& password);

    // The password held by a record. A record that is not in the protected form is the password in
    // plain text. nullopt when the protected form cannot be opened (key gone, data damaged).
    std::optional<QString> unprotect(const QString& record);

    static bool isProtected(const QString& record);

private:
    SecretStore& m_store;
};
