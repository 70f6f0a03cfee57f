/*
 * Carries out HTTP and HTTPS exchanges and bare connection probes with libcurl, using one easy
 * handle per call that unique_ptr deleters release on every return. perform() checks the address,
 * applies the shared TLS and protocol options, and builds a header list of only the caller's
 * lines. It collects the reply through appendBody into a capped buffer. canConnect() uses the same
 * checks and options but only opens a fresh connection. curl's global set-up runs once, when the
 * first client is constructed.
 */
#include "net/CurlHttpClient.h"

#include <QFile>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    // curl_global_init must come before other curl use and is not thread-safe, so call_once runs
    // it exactly once even with clients built concurrently.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// True when curl reads `url` as an http or https address with a host.
bool isUsableAddress(const QByteArray& url)
{
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.constData(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool usable = curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    if (usable)
        usable = qstrcmp(scheme, "http") == 0 || qstrcmp(scheme, "https") == 0;
    // curl allocates both strings, and both are freed whatever the outcome.
    curl_free(scheme);
    curl_free(host);
    return usable;
}

struct BodySink
{
    QByteArray* body;
    qint64 limit;
    bool truncated = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const qint64 bytes = static_cast<qint64>(size * count);
    const qint64 room = sink->limit - sink->body->size();
    // Example: limit 65536, 65000 bytes held, a chunk of 1000. Room is 536, so those bytes are
    // kept, and returning 0 instead of the chunk size makes curl abort the transfer with a write
    // error.
    if (bytes > room) {
        // Keep what fits and stop the transfer: the rest of an oversized reply is never read.
        if (room > 0)
            sink->body->append(data, room);
        sink->truncated = true;
        return 0;
    }
    sink->body->append(data, bytes);
    return size * count;
}

void applyCommonOptions(CURL* curl, const QString& caFile, const QByteArray& caPath)
{
    // Keeps libcurl from raising or handling signals, for example around name-lookup timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // With redirects refused, a reply cannot send the request on to another host or scheme.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl require that the certificate names the host being contacted.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Whatever the system allows, nothing older than TLS 1.2 carries a password or a configuration.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!caFile.isEmpty()) {
        // The file replaces the system store entirely, the CA folder included.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caPath.constData());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
}

} // namespace

CurlHttpClient::CurlHttpClient(QString caFile) : m_caFile(std::move(caFile))
{
    initialiseCurlOnce();
}

HttpResponse CurlHttpClient::perform(const HttpRequest& request)
{
    HttpResponse response;
    Easy curl(curl_easy_init());
    if (!curl) {
        response.failure = HttpResponse::Failure::Setup;
        response.error = QStringLiteral("curl_easy_init failed");
        return response;
    }
    if (!isUsableAddress(request.url)) {
        response.failure = HttpResponse::Failure::Address;
        response.error = QStringLiteral("unusable address");
        return response;
    }

    const QByteArray caPath = QFile::encodeName(m_caFile);
    CURL* handle = curl.get();
    applyCommonOptions(handle, m_caFile, caPath);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION,
                     request.http10 ? long(CURL_HTTP_VERSION_1_0) : long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(request.totalTimeoutMs));
    if (!request.userAgent.isEmpty())
        curl_easy_setopt(handle, CURLOPT_USERAGENT, request.userAgent.constData());

    // Only the headers the caller asks for go out, besides Host and Content-Length: curl's own
    // Accept and Expect lines are switched off.
    HeaderList headers(curl_slist_append(nullptr, "Accept:"));
    // curl_slist_append can return a new head, so ownership is released for the call and taken
    // back from its result.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    for (const QByteArray& header : request.headers)
        headers.reset(curl_slist_append(headers.release(), header.constData()));
    // The list must outlive curl_easy_perform; `headers` holds it until the function returns.
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

    if (request.method == "POST") {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        // POSTFIELDS keeps a pointer, not a copy, so the body is read from `request` while the
        // transfer runs.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.constData());
    } else {
        curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    }

    // The sink lives on this stack frame and is reached only through WRITEDATA during
    // curl_easy_perform.
    BodySink sink{&response.body, request.maxBodyBytes};
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

    const CURLcode result = curl_easy_perform(handle);
    // Read even after a failure: a status that arrived before the failure is kept, and otherwise
    // the status stays 0.
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    response.truncated = sink.truncated;
    // The write error that appendBody causes on purpose for an oversized reply is not a failure.
    // The reply is reported as ok, with truncated set.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && sink.truncated)) {
        response.failure = HttpResponse::Failure::Transfer;
        response.error = QString::fromUtf8(curl_easy_strerror(result));
    }
    return response;
}

bool CurlHttpClient::canConnect(const QByteArray& url, int timeoutMs)
{
    Easy curl(curl_easy_init());
    if (!curl || !isUsableAddress(url))
        return false;
    const QByteArray caPath = QFile::encodeName(m_caFile);
    applyCommonOptions(curl.get(), m_caFile, caPath);
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    // CONNECT_ONLY stops once connected (after the handshake and its checks, for https) without
    // sending a request.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, long(timeoutMs));
    // A fresh connection every time: a state remembered from earlier says nothing about now.
    curl_easy_setopt(curl.get(), CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_FORBID_REUSE, 1L);
    // Only the result code matters; the Easy deleter closes the connection on return.
    return curl_easy_perform(curl.get()) == CURLE_OK;
}
