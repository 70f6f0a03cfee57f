#pragma once

#include "storage/SecretStore.h"

// A SecretStore held in memory; `available` false plays a desktop with no secure storage.
class MemorySecretStore : public SecretStore
{
public:
    bool available = true;
    QByteArray key;

    std::optional<QByteArray> lookupKey() override
    {
        if (!available)
            return std::nullopt;
        return key;
    }

    bool storeKey(const QByteArray& newKey) override
    {
        if (!available)
            return false;
        key = newKey;
        return true;
    }
};
