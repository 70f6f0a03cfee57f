#pragma once

#include "net/SecureRandom.h"

#include <QByteArray>
#include <QString>

class HttpClient;
class Prompter;

// The scrambled exchange with the provisioning server. The request carries only the brand pin,
// scrambled with a key made fresh for each request and sent along in the request itself; the reply
// is unscrambled with the same key.
class ProvisioningExchange
{
public:
    // The random parts of one request's body: s1=s2&s3=P, with the key s1 + s2.
    struct KeyParts
    {
        QByteArray s1;
        QByteArray s2;
        QByteArray s3;
        QByteArray key() const { return s1 + s2; }
    };

    // At most this much of a reply is read; the rest of a longer one is dropped.
    static constexpr qint64 maxReplyBytes = 64 * 1024;

    ProvisioningExchange(HttpClient& http, Prompter& prompter, QByteArray serverUrl,
                         int connectTimeoutMs = 10000, int totalTimeoutMs = 30000,
                         RandomBelow random = &SecureRandom::below);

    // Sends the brand pin and returns the unscrambled reply; empty when no reply came. Shows "error"
    // when the request cannot be made at all; a failed connection or check is silent.
    QByteArray exchange(const QString& brandPin);

    static KeyParts makeKeyParts(const RandomBelow& random);
    // Byte i of `data` XOR byte (i mod key length) of `key`; scrambling and unscrambling alike.
    static QByteArray scramble(const QByteArray& data, const QByteArray& key);
    static QByteArray requestBody(const KeyParts& parts, const QString& brandPin);

private:
    HttpClient& m_http;
    Prompter& m_prompter;
    QByteArray m_serverUrl;
    int m_connectTimeoutMs;
    int m_totalTimeoutMs;
    RandomBelow m_random;
};
