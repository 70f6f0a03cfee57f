#pragma once

#include <QString>

struct AccountRecord;

// The reply texts the phone window keeps after an accepted reply.
struct PhoneReplyValues
{
    QString ip;
    QString registrarIp;
    QString header;
    QString footer;
    QString myAccounts;
    QString connectionType;
    QString balance;
    bool encryptionAsked = false; // "vpn" is "on": calls must be encrypted
};

// The phone window as the engine set-up sequence reaches it: its account, labels and controls.
class PhoneWindowAccess
{
public:
    virtual ~PhoneWindowAccess() = default;

    // The account in use (savePassword, brand pin, user name, password).
    virtual AccountRecord account() const = 0;

    virtual void showRegistrationState(const QString& text) = 0; // registration-state label
    virtual void enableSavePasswordBox() = 0;
    virtual void showSubmitButton() = 0;
    virtual void showHeader(const QString& text) = 0; // brand-name label
    virtual void showFooter(const QString& text) = 0; // footer label

    virtual void keepStatus(const QString& status) = 0;
    virtual void keepReplyValues(const PhoneReplyValues& values) = 0;
    virtual void setRegisteredUser(const QString& userName) = 0;
    virtual void setAccountId(int accountId) = 0;

    // The reply was empty: the balance query of the window's opening is not run.
    virtual void skipOpeningBalanceQuery() = 0;
};
