#pragma once

#include "net/HttpClient.h"

// HttpClient on libcurl. The server certificate and its host name are always checked, against the
// system's CA store or, when `caFile` is given, against that file alone. Proxies come from the usual
// environment variables. Redirects are not followed and only http and https are spoken.
class CurlHttpClient : public HttpClient
{
public:
    explicit CurlHttpClient(QString caFile = QString());

    HttpResponse perform(const HttpRequest& request) override;
    bool canConnect(const QByteArray& url, int timeoutMs) override;

private:
    QString m_caFile;
};
