#pragma once

#include <QByteArray>

#include <optional>

// The per-user key that protects a saved password. It lives in the desktop's secure storage, never
// in the data folder.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The key; an empty key when none was stored yet; nullopt when no secure storage answers.
    virtual std::optional<QByteArray> lookupKey() = 0;

    // Stores a new key. False when no secure storage answers.
    virtual bool storeKey(const QByteArray& key) = 0;
};
