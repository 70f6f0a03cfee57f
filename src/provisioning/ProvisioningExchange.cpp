/*
 * Builds and sends one provisioning request, then unscrambles its reply. exchange() draws fresh
 * key parts and puts the scrambled brand pin into a form-encoded body with requestBody(). It posts
 * this as HTTP/1.0 with a fixed user agent and a reply limit of maxReplyBytes, and maps the
 * client's failure kinds to an empty result. The same KeyParts key both scrambles the pin and
 * unscrambles the reply, since XOR with the same key undoes itself.
 */
#include "provisioning/ProvisioningExchange.h"

#include "common/Prompter.h"
#include "net/HttpClient.h"

namespace {

// "Mozilla", a blank, the control character 5 and ".0": the server expects exactly these bytes.
const QByteArray userAgent("Mozilla \x05.0", 11);

QByteArray randomLetters(const RandomBelow& random, int length)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QByteArray text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(letters[random(52)]);
    return text;
}

} // namespace

ProvisioningExchange::ProvisioningExchange(HttpClient& http, Prompter& prompter, QByteArray serverUrl,
                                           int connectTimeoutMs, int totalTimeoutMs, RandomBelow random)
    : m_http(http), m_prompter(prompter), m_serverUrl(std::move(serverUrl)),
      m_connectTimeoutMs(connectTimeoutMs), m_totalTimeoutMs(totalTimeoutMs), m_random(std::move(random))
{
}

ProvisioningExchange::KeyParts ProvisioningExchange::makeKeyParts(const RandomBelow& random)
{
    KeyParts parts;
    // If random(n) gives 0 to n-1, s1 and s2 get 4 to 7 letters each and s3 gets 8 to 10. The key
    // s1 + s2 is then 8 to 14 letters and never empty, which the modulo in scramble() needs.
    parts.s1 = randomLetters(random, 4 + int(random(4)));
    parts.s2 = randomLetters(random, 4 + int(random(4)));
    parts.s3 = randomLetters(random, 8 + int(random(3)));
    return parts;
}

QByteArray ProvisioningExchange::scramble(const QByteArray& data, const QByteArray& key)
{
    QByteArray out(data);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(out[i] ^ key[i % key.size()]);
    return out;
}

QByteArray ProvisioningExchange::requestBody(const KeyParts& parts, const QString& brandPin)
{
    return parts.s1 + '=' + parts.s2 + '&' + parts.s3 + '=' + scramble(brandPin.toLocal8Bit(), parts.key());
}

QByteArray ProvisioningExchange::exchange(const QString& brandPin)
{
    const KeyParts parts = makeKeyParts(m_random);

    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = m_serverUrl;
    request.http10 = true;
    request.userAgent = userAgent;
    request.headers << QByteArrayLiteral("Content-Type: application/x-www-form-urlencoded");
    // The key letters travel in the body as s1 and s2, so the server can rebuild the key from the
    // request alone.
    request.body = requestBody(parts, brandPin);
    request.maxBodyBytes = maxReplyBytes;
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.totalTimeoutMs = m_totalTimeoutMs;

    const HttpResponse response = m_http.perform(request);
    switch (response.failure) {
    case HttpResponse::Failure::Setup:
    case HttpResponse::Failure::Address:
        m_prompter.information(QStringLiteral("error"));
        return {};
    case HttpResponse::Failure::Transfer:
        return {};
    case HttpResponse::Failure::None:
        break;
    }
    // The length comes from the bytes read, so a byte that scrambled to zero is unscrambled too.
    return scramble(response.body, parts.key());
}
