/*
 * Fills a balance address template with the user's name and password, fetches the figure and shows
 * it on the balance label, reporting failures through the prompter. An https address is filled
 * again without its scheme, split into host and object name and sent to the settings' port as
 * HTTP/1.0 with a fixed agent. Any other address is fetched as written, with an agent picked at
 * random, and only when it carries no password. Filling keeps user values in segments of their
 * own, so a later placeholder is never found inside them.
 */
#include "account/BalanceQuery.h"

#include "common/Prompter.h"
#include "net/HttpClient.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcBalance, "quarn.balance", QtWarningMsg)

namespace {

// A piece of the address being filled in: template text, or a value of the user's that no
// replacement may look into.
struct Segment
{
    // Template text, or one user value already percent-encoded.
    QString text;
    // True marks a segment that replace() copies through without searching it.
    bool userValue = false;
};
using Segments = QList<Segment>;

void appendTemplateText(Segments& segments, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!segments.isEmpty() && !segments.last().userValue)
        segments.last().text += text;
    else
        segments.append({text, false});
}

// Replaces every occurrence of `placeholder` in the template text, left to right, without overlap.
void replace(Segments& segments, const QString& placeholder, const QString& replacement, bool userValue)
{
    Segments result;
    for (const Segment& segment : segments) {
        if (segment.userValue) {
            result.append(segment);
            continue;
        }
        qsizetype from = 0;
        // Example: "zz" by "&" in "azzbzz" appends "a", "&", "b", "&", merged into "a&b&"; `from`
        // ends at 6, so the tail adds nothing.
        for (qsizetype at; (at = segment.text.indexOf(placeholder, from)) >= 0;
             from = at + placeholder.size()) {
            appendTemplateText(result, segment.text.mid(from, at - from));
            if (userValue)
                result.append({replacement, true});
            else
                appendTemplateText(result, replacement);
        }
        // The text after the last match; empty when the segment ends in a placeholder, and then
        // dropped.
        appendTemplateText(result, segment.text.mid(from));
    }
    segments = result;
}

// Converts to the local 8-bit encoding, then percent-encodes every byte outside the unreserved
// set, so an "&", "/" or "?" in a name cannot split the query.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toLocal8Bit()));
}

// Accepts dot-separated labels of letters, digits and hyphens with an optional trailing dot, or a
// bracketed address literal; an empty host, a port or any other character fails.
bool isHostName(const QString& host)
{
    static const QRegularExpression name(
        QStringLiteral("^([A-Za-z0-9-]+\\.)*[A-Za-z0-9-]+\\.?$|^\\[[0-9A-Fa-f:.]+\\]$"));
    return name.match(host).hasMatch();
}

// "Mozilla", a blank, the control character 5 and ".0", as the service's other exchange sends it.
const QByteArray secureAgent("Mozilla \x05.0", 11);

} // namespace

BalanceQuery::BalanceQuery(HttpClient& http, Prompter& prompter, BalanceLabel& label,
                           BalanceQuerySettings settings, RandomBelow random)
    : m_http(http), m_prompter(prompter), m_label(label), m_settings(settings), m_random(std::move(random))
{
}

QString BalanceQuery::fillTemplate(const QString& balanceTemplate, const QString& userName,
                                   const QString& password, bool dropHttpsScheme)
{
    // Encoded once; the same encoded password fills all three password placeholders.
    const QString user = encoded(userName);
    const QString secret = encoded(password);
    Segments segments;
    appendTemplateText(segments, balanceTemplate);
    // The user name goes in first: a "pwd" typed inside it is already a user segment and never
    // takes the password.
    replace(segments, QStringLiteral("u1s1er"), user, true);
    if (dropHttpsScheme)
        replace(segments, QStringLiteral("https://"), QString(), false);
    replace(segments, QStringLiteral("zz"), QStringLiteral("&"), false);
    replace(segments, QStringLiteral("pwd"), secret, true);
    replace(segments, QStringLiteral("p1w1d"), secret, true);
    replace(segments, QStringLiteral("p1s1d"), secret, true);
    QString address;
    for (const Segment& segment : segments)
        address += segment.text;
    return address;
}

const QStringList& BalanceQuery::agentTexts()
{
    static const QStringList agents{QStringLiteral("Mozilla/4.0"), QStringLiteral("Firefox 7 - Windows "),
                                    QStringLiteral("Internet Explorer 7"),
                                    QStringLiteral("Internet Explorer 10"), QStringLiteral("Mozilla/5.0")};
    return agents;
}

void BalanceQuery::queryBalance(const QString& balanceTemplate, const QString& userName,
                                const QString& password)
{
    const QString address = fillTemplate(balanceTemplate, userName, password);
    // Only the start of the filled address decides the way; querySecure fills the template again
    // for itself.
    if (address.startsWith(QLatin1String("https"))) {
        querySecure(balanceTemplate, userName, password);
        return;
    }
    // Anyone on the way could read a password sent over plain HTTP: such a template is refused.
    if (!password.isEmpty() && address != fillTemplate(balanceTemplate, userName, QString())) {
        qCDebug(lcBalance) << "balance template refused: it would send the password over plain HTTP";
        m_label.setBalanceText(QStringLiteral("Balance: not available"));
        m_label.showBalance();
        return;
    }
    queryByAddress(address);
}

void BalanceQuery::querySecure(const QString& balanceTemplate, const QString& userName,
                               const QString& password)
{
    const QString address = fillTemplate(balanceTemplate, userName, password, true);
    // The host is what comes before the first "/"; the rest, from that "/" on, is the object name.
    const qsizetype slash = address.indexOf(QLatin1Char('/'));
    // With no "/" the host is empty, which isHostName rejects, so such an address is never
    // fetched.
    const QString host = slash < 0 ? QString() : address.left(slash);
    const QString objectName = slash < 0 ? address : address.mid(slash);
    if (!isHostName(host)) {
        m_prompter.information(QStringLiteral("Failed in InternetConnect()"));
        m_label.setBalanceText(QStringLiteral("Balalnce:"));
        m_label.showBalance();
        return;
    }

    // The port comes from the settings alone; a port written into the host would already have
    // failed isHostName.
    const QByteArray url = "https://" + host.toLatin1() + ':' + QByteArray::number(m_settings.httpsPort) +
                           objectName.toLocal8Bit();
    // HTTP/1.0 with the fixed agent, keeping at most 64 KiB of the reply.
    const HttpResponse response = fetch(url, secureAgent, true, 64 * 1024);
    switch (response.failure) {
    case HttpResponse::Failure::Setup:
        m_prompter.information(QStringLiteral("Failed in InternetOpen()"));
        return;
    case HttpResponse::Failure::Address:
        m_prompter.information(QStringLiteral("Failed in HttpOpenRequest()"));
        return;
    case HttpResponse::Failure::Transfer:
        // Not sent, refused by the certificate check or cut off: no figure, and no message.
        qCDebug(lcBalance) << "balance request failed:" << response.error;
        // An empty reply still updates the label, which then reads "Balance: USD".
        show(QByteArray());
        return;
    case HttpResponse::Failure::None:
        break;
    }
    qCDebug(lcBalance) << "balance reply:" << response.body;
    show(response.body);
}

void BalanceQuery::queryByAddress(const QString& address)
{
    // m_random is asked for a number below the list's size, five, so each query uses one of the
    // five texts.
    const QByteArray agent = agentTexts().at(int(m_random(quint32(agentTexts().size())))).toLatin1();
    // One read of at most 10000 bytes: a longer reply is cut there.
    const HttpResponse response = fetch(address.toLocal8Bit(), agent, false, 10000);
    switch (response.failure) {
    case HttpResponse::Failure::Address:
        m_prompter.information(QStringLiteral("Error in OpenURL"));
        return;
    case HttpResponse::Failure::Setup:
    case HttpResponse::Failure::Transfer:
        qCDebug(lcBalance) << "balance request failed:" << response.error;
        m_prompter.information(QStringLiteral("Received Exception from OpenURL()"));
        return;
    case HttpResponse::Failure::None:
        break;
    }
    show(response.body);
}

// Both ways share the settings' time-outs; only the protocol version, agent and body cap differ.
HttpResponse BalanceQuery::fetch(const QByteArray& url, const QByteArray& agent, bool http10, qint64 maxBytes)
{
    HttpRequest request;
    request.url = url;
    request.http10 = http10;
    request.userAgent = agent;
    request.maxBodyBytes = maxBytes;
    request.connectTimeoutMs = m_settings.connectTimeoutMs;
    request.totalTimeoutMs = m_settings.totalTimeoutMs;
    return m_http.perform(request);
}

void BalanceQuery::show(const QByteArray& reply)
{
    // The reply is decoded in the local encoding and trimmed: "12.50\r\n" shows as "Balance:12.50
    // USD".
    m_label.setBalanceText(QStringLiteral("Balance:") + QString::fromLocal8Bit(reply).trimmed() +
                           QStringLiteral(" USD"));
    m_label.showBalance();
}
