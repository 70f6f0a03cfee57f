#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One HTTP exchange as the phone makes it: the method, address, version and headers are exactly what
// the caller sets, the body is read as the connection delivers it, and certificate and host-name
// checks are always on for HTTPS.
struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET"); // "GET" or "POST"
    QByteArray url;                               // the whole address, sent as it is
    QByteArray userAgent;                         // any bytes; empty sends no user agent
    QList<QByteArray> headers;                    // further "Name: value" lines
    QByteArray body;                              // POST only
    bool http10 = true;                           // request line "HTTP/1.0", else HTTP/1.1
    qint64 maxBodyBytes = 64 * 1024;              // the rest of a longer reply is not read
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 30000;
};

struct HttpResponse
{
    enum class Failure
    {
        None,     // the reply arrived (whatever its status)
        Setup,    // no client handle could be made
        Address,  // the address is malformed, has no host or names another scheme
        Transfer, // connecting, the TLS check, sending or receiving failed
    };

    Failure failure = Failure::None;
    long status = 0;        // the server's status code, 0 when none arrived
    QByteArray body;        // every body byte that arrived, also when the transfer failed later
    bool truncated = false; // the reply was longer than maxBodyBytes
    QString error;          // for logs and tests, never shown to the user

    bool ok() const { return failure == Failure::None; }
};

class HttpClient
{
public:
    virtual ~HttpClient() = default;

    virtual HttpResponse perform(const HttpRequest& request) = 0;

    // Makes a real connection to `url` (with the TLS handshake and its checks for https) and closes
    // it again without sending a request. True when that worked within `timeoutMs`.
    virtual bool canConnect(const QByteArray& url, int timeoutMs) = 0;
};
