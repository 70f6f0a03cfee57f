#pragma once

#include "storage/SecretStore.h"

// SecretStore on the desktop's Secret Service (libsecret). Calls are asynchronous with a time-out
// and a cancellable: the blocking calls hang for good when the keyring opens an unlock prompt.
class SecretServiceStore : public SecretStore
{
public:
    explicit SecretServiceStore(int timeoutMilliseconds = 15000);

    std::optional<QByteArray> lookupKey() override;
    bool storeKey(const QByteArray& key) override;

private:
    int m_timeoutMilliseconds;
};
