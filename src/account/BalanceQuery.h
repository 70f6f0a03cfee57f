#pragma once

#include "net/HttpClient.h"
#include "net/SecureRandom.h"

#include <QString>
#include <QStringList>

class Prompter;

// The phone window's balance line.
class BalanceLabel
{
public:
    virtual ~BalanceLabel() = default;
    virtual void setBalanceText(const QString& text) = 0;
    virtual void showBalance() = 0;
};

struct BalanceQuerySettings
{
    int httpsPort = 443; // the port of every https balance address, whatever the address says
    int connectTimeoutMs = 5000;
    int totalTimeoutMs = 10000;
};

// Fetches the subscriber's balance from the address template of the provisioning reply and shows it
// as "Balance:" + figure + " USD". Blocks until the exchange is over (bounded by the time-outs).
class BalanceQuery
{
public:
    BalanceQuery(HttpClient& http, Prompter& prompter, BalanceLabel& label,
                 BalanceQuerySettings settings = {}, RandomBelow random = &SecureRandom::below);

    void queryBalance(const QString& balanceTemplate, const QString& userName, const QString& password);

    // The template with its placeholders filled in: "u1s1er" by the user name, "zz" by "&", "pwd",
    // "p1w1d" and "p1s1d" by the password, in that order. The user's values go in percent-encoded and
    // are never searched by a later replacement, so they cannot change the address's host, path or
    // query. With `dropHttpsScheme` every "https://" of the template is removed after the user name.
    static QString fillTemplate(const QString& balanceTemplate, const QString& userName,
                                const QString& password, bool dropHttpsScheme = false);

    // The agent texts of the plain way, one picked at random for each query.
    static const QStringList& agentTexts();

private:
    void querySecure(const QString& balanceTemplate, const QString& userName, const QString& password);
    void queryByAddress(const QString& address);
    HttpResponse fetch(const QByteArray& url, const QByteArray& agent, bool http10, qint64 maxBytes);
    void show(const QByteArray& reply);

    HttpClient& m_http;
    Prompter& m_prompter;
    BalanceLabel& m_label;
    BalanceQuerySettings m_settings;
    RandomBelow m_random;
};
