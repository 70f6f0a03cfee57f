// The balance reply on any bytes, by both ways of asking: whatever the server sends, the label
// shows the figure between its fixed texts and nothing beyond what the query may read.
#include "FuzzSupport.h"
#include "account/BalanceQuery.h"
#include "common/Prompter.h"

namespace {

// Answers every request with the fuzz input, cut where a real client stops reading.
struct ReplayingHttp : HttpClient
{
    QByteArray body;
    qint64 lastLimit = 0;
    HttpResponse perform(const HttpRequest& request) override
    {
        lastLimit = request.maxBodyBytes;
        HttpResponse response;
        response.status = 200;
        response.body = body.left(request.maxBodyBytes);
        response.truncated = body.size() > request.maxBodyBytes;
        return response;
    }
    bool canConnect(const QByteArray&, int) override { return true; }
};

struct SilentPrompter : Prompter
{
    int shown = 0;
    void information(const QString&) override { ++shown; }
    bool confirm(const QString&, const QString&) override
    {
        ++shown;
        return false;
    }
};

struct RecordingLabel : BalanceLabel
{
    QString text;
    void setBalanceText(const QString& newText) override { text = newText; }
    void showBalance() override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    ReplayingHttp http;
    http.body = Fuzz::bytes(data + 1, size - 1);
    SilentPrompter prompter;
    RecordingLabel label;
    BalanceQuery query(http, prompter, label, {}, [](quint32) { return quint32(0); });
    const QString balanceTemplate = (data[0] & 1) ? QStringLiteral("https://balance.test/b?u=u1s1erzzp=pwd")
                                                  : QStringLiteral("http://balance.test/b?u=u1s1er");
    query.queryBalance(balanceTemplate, QStringLiteral("alice"), QStringLiteral("secret"));

    Fuzz::require(prompter.shown == 0, "a reply that arrived is never an error");
    Fuzz::require(label.text.startsWith(QLatin1String("Balance:")) &&
                      label.text.endsWith(QLatin1String(" USD")),
                  "the figure sits between the label's fixed texts");
    const qsizetype figure = label.text.size() - 12;
    Fuzz::require(figure <= http.lastLimit, "no more of the reply than the query reads");
    return 0;
}
