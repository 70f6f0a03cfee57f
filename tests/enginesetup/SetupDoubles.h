/*
 * Doubles for the login setup: an HTTP client that plays the provisioning server, plus a login
 * dialog and a phone window that answer reads from public fields and record every write. perform
 * takes its key from the request body, records the brand pin it unscrambles, and answers with the
 * scrambled reply or a transfer failure. acceptingReply supplies the members of a successful
 * provisioning answer.
 */
#pragma once

#include "enginesetup/LoginDialogAccess.h"
#include "enginesetup/LoginStatus.h"
#include "enginesetup/PhoneWindowAccess.h"
#include "net/HttpClient.h"
#include "provisioning/ProvisioningExchange.h"
#include "storage/AccountFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// A provisioning server in memory: answers every exchange with `reply`, scrambled with the key of
// the request; an empty `reply` plays a server that cannot be reached.
class ScriptedProvisioningHttp : public HttpClient
{
public:
    // Compact JSON set by answer; while empty, every perform fails with a Transfer failure.
    QByteArray reply;
    QStringList pins; // the brand pins received, unscrambled

    void answer(const QJsonObject& members) { reply = QJsonDocument(members).toJson(QJsonDocument::Compact); }

    HttpResponse perform(const HttpRequest& request) override
    {
        // For body "a=b&c=d": s1 is "a", rest "b&c=d", s2 "b", the key "ab", and the pin is
        // unscrambled from "d".
        const QByteArray s1 = request.body.left(request.body.indexOf('='));
        const QByteArray rest = request.body.mid(s1.size() + 1);
        const QByteArray s2 = rest.left(rest.indexOf('&'));
        const QByteArray key = s1 + s2;
        // Recorded before the reply is checked, so an unreachable server still records the pin it
        // was sent.
        pins << QString::fromLocal8Bit(ProvisioningExchange::scramble(rest.mid(rest.indexOf('=') + 1), key));
        HttpResponse response;
        if (reply.isEmpty())
            response.failure = HttpResponse::Failure::Transfer;
        else
            response.body = ProvisioningExchange::scramble(reply, key);
        return response;
    }
    // Always reachable here; LoginHttp overrides this to fail on demand.
    bool canConnect(const QByteArray&, int) override { return true; }
};

class RecordingLoginDialog : public LoginDialogAccess
{
public:
    // Defaults match the alice record in ExitDoubles.h.
    QString brandPin = QStringLiteral("1234567890");
    QString userName = QStringLiteral("alice");
    QString password = QStringLiteral("secret");
    bool savePassword = true;
    bool attempted = true;
    bool reopened = false;
    bool restoring = false;
    bool failureFlags = false;

    // Outputs start at sentinels such as "unset", so a test can tell a field never written from
    // one set to empty.
    QStringList statusShown;
    bool fieldsEnabled = false;
    // Counted because failureFlags alone cannot show that a clear ran while the flags were already
    // false.
    int failureFlagClears = 0;
    QString statusCode = QStringLiteral("unset");
    QByteArray reply;
    std::optional<AccountRecord> taken;
    QString registeredUser;
    std::optional<int> accountId;

    QString brandPinField() const override { return brandPin; }
    QString userNameField() const override { return userName; }
    QString passwordField() const override { return password; }
    bool savePasswordChecked() const override { return savePassword; }
    void showStatus(LoginStatus status) override { statusShown << loginStatusText(status); }
    void enableFields() override { fieldsEnabled = true; }
    bool loginAttempted() const override { return attempted; }
    bool reopenedFromPhone() const override { return reopened; }
    bool restoringAccount() const override { return restoring; }
    bool allFailureFlagsSet() const override { return failureFlags; }
    void clearFailureFlags() override
    {
        failureFlags = false;
        ++failureFlagClears;
    }
    void setStatusCode(const QString& status) override { statusCode = status; }
    void setLastReply(const QByteArray& text) override { reply = text; }
    // Returns whatever setLastReply stored, so the code under test reads back its own reply.
    QByteArray lastReply() const override { return reply; }
    void takeAccount(const AccountRecord& account, const QString& user) override
    {
        taken = account;
        registeredUser = user;
    }
    void setAccountId(int id) override { accountId = id; }
};

class RecordingPhoneWindow : public PhoneWindowAccess
{
public:
    // Differs from the dialog's alice defaults, so a test can tell which account was used.
    AccountRecord owned{1, QStringLiteral("5550001111"), QStringLiteral("bob"), QStringLiteral("pw2")};

    QStringList stateShown;
    bool boxEnabled = false;
    bool buttonShown = false;
    QString header = QStringLiteral("unset");
    QString footer = QStringLiteral("unset");
    QString status = QStringLiteral("unset");
    std::optional<PhoneReplyValues> kept;
    QString registeredUser;
    std::optional<int> accountId;
    bool balanceSkipped = false;

    AccountRecord account() const override { return owned; }
    void showRegistrationState(const QString& text) override { stateShown << text; }
    void enableSavePasswordBox() override { boxEnabled = true; }
    void showSubmitButton() override { buttonShown = true; }
    void showHeader(const QString& text) override { header = text; }
    void showFooter(const QString& text) override { footer = text; }
    void keepStatus(const QString& text) override { status = text; }
    void keepReplyValues(const PhoneReplyValues& values) override { kept = values; }
    void setRegisteredUser(const QString& user) override { registeredUser = user; }
    void setAccountId(int id) override { accountId = id; }
    void skipOpeningBalanceQuery() override { balanceSkipped = true; }
};

inline QJsonObject acceptingReply()
{
    // Status "1" marks acceptance; LoginServicesRig overwrites it with the status its test asks
    // for. Every value is a string.
    return QJsonObject{
        {QStringLiteral("status"), QStringLiteral("1")},
        {QStringLiteral("ip"), QStringLiteral("10.1.2.3")},
        {QStringLiteral("registrarip"), QStringLiteral("sip.example.net")},
        {QStringLiteral("header"), QStringLiteral("Quarn Talk")},
        {QStringLiteral("footer"), QStringLiteral("Support 24/7")},
        {QStringLiteral("myaccounts"), QStringLiteral("https://accounts.example.net/")},
        {QStringLiteral("balance"), QStringLiteral("https://bal.example.net/b?u=u1s1erzzp=pwd")},
        {QStringLiteral("vpn"), QStringLiteral("on")},
        {QStringLiteral("newkey"), QStringLiteral("123-456-789")},
        {QStringLiteral("prefix"), QStringLiteral("111-222-333")},
        {QStringLiteral("size"), QStringLiteral("6")},
        {QStringLiteral("sprt"), QStringLiteral("5070")},
        {QStringLiteral("rereg"), QStringLiteral("600")},
        {QStringLiteral("rtrp"), QStringLiteral("10000")},
        {QStringLiteral("keep"), QStringLiteral("30")},
        {QStringLiteral("connectiontype"), QStringLiteral("udp")}};
}
