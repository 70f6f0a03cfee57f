#pragma once

#include "enginesetup/AccountLogin.h"
#include "enginesetup/PhoneWindowAccess.h"
#include "storage/AccountFile.h"

class CKivSoftPhoneDlg;

// The account the phone window is signed in with: what the engine set-up reads and writes on the
// window, the hand-over from a login dialog, and the account Account Login confirms.
class PhoneSignIn : public PhoneWindowAccess, public AccountLogin::View
{
public:
    explicit PhoneSignIn(CKivSoftPhoneDlg& window) : m_window(window) {}

    // The account of the opening, before the engine is set up.
    void takeOpeningAccount(const AccountRecord& account, const QString& registeredUser, int accountId);
    // The engine set-up sequence with the window's account; true when the engine was configured.
    bool runSequence();
    // The balance query of a sign-in, unless the reply said to skip it.
    bool balanceDue() const { return !m_skipBalance; }
    const PhoneReplyValues& reply() const { return m_reply; }

    // PhoneWindowAccess (and PhoneWindowForLogin::account)
    AccountRecord account() const override { return m_account; }
    void showRegistrationState(const QString& text) override;
    void enableSavePasswordBox() override;
    void showSubmitButton() override {}
    void showHeader(const QString& text) override;
    void showFooter(const QString& text) override;
    void keepStatus(const QString& status) override { m_statusCode = status; }
    void keepReplyValues(const PhoneReplyValues& values) override;
    void setRegisteredUser(const QString& userName) override;
    void setAccountId(int accountId) override;
    void skipOpeningBalanceQuery() override { m_skipBalance = true; }

    // PhoneWindowForLogin
    void hidePhoneWindow() override;
    void showPhoneWindowAt(const QPoint& topLeft) override;
    void takeLogin(const AccountRecord& account, const QString& registeredUser, int accountId) override;
    void runPhoneWindowSequenceAndBalance() override;
    void runPhoneWindowSequence() override;
    void closePhoneWindow() override;
    void setInternetUp(bool up) override;

    // AccountLogin::View
    void takeAccount(const AccountRecord& account) override;

private:
    void showSavePassword();

    CKivSoftPhoneDlg& m_window;
    AccountRecord m_account;
    QString m_statusCode;
    PhoneReplyValues m_reply;
    bool m_skipBalance = false;
};
