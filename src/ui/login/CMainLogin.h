#pragma once

#include "app/StartupWindows.h"
#include "enginesetup/LoginDialogFlags.h"
#include "enginesetup/LoginDialogTarget.h"
#include "storage/AccountFile.h"
#include "ui/login/LoginServices.h"
#include "ui/login/LoginWindow.h"

#include <QObject>
#include <QPointer>

class PhoneWindowForLogin;

// The login dialog object. The one built at start-up lives for the whole run; each Account Login
// builds another, reopened from the phone window. The object keeps the account, the flags the
// registration-state handler writes and the last provisioning reply; its window exists only while
// it is shown. It is attached to the registration-state handler from construction to destruction.
class CMainLogin : public QObject, public StartupLoginDialog, public LoginDialogTarget
{
    Q_OBJECT

public:
    // With a phone window the dialog is the one reopened from it.
    explicit CMainLogin(LoginServices services, PhoneWindowForLogin* reopenedFrom = nullptr);
    ~CMainLogin() override;

    // Start-up: brand pin and user name only; the password and "Save Password" start empty.
    void prefill(const QString& brandPin, const QString& userName) override;
    // Reopened: the phone window's whole account.
    void prefill(const AccountRecord& account);

    // Shows the dialog modally: the confirmed login, or nullopt when it was closed.
    std::optional<LoginOutcome> exec() override;

    // The window while the dialog is shown (tests find its controls), else null.
    LoginWindow* window() const { return m_window; }
    QString statusCode() const { return m_statusCode; }

    // LoginDialogAccess
    QString brandPinField() const override;
    QString userNameField() const override;
    QString passwordField() const override;
    bool savePasswordChecked() const override;
    void showStatus(const QString& text) override;
    void enableFields() override;
    bool loginAttempted() const override { return m_loginAttempted; }
    bool reopenedFromPhone() const override { return m_phoneWindow != nullptr; }
    bool restoringAccount() const override { return m_flags.restoringAccount; }
    bool allFailureFlagsSet() const override;
    void clearFailureFlags() override;
    void setStatusCode(const QString& status) override { m_statusCode = status; }
    void setLastReply(const QByteArray& reply) override { m_lastReply = reply; }
    QByteArray lastReply() const override { return m_lastReply; }
    void takeAccount(const AccountRecord& account, const QString& registeredUser) override;
    void setAccountId(int accountId) override { m_accountId = accountId; }

    // LoginDialogTarget
    LoginDialogFlags& registrationFlags() override { return m_flags; }
    void discardPendingInput(int limit) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void open();
    void login();
    void attemptLogin();
    void waitForRegistration();
    void close();
    void restoreAccount();
    void restorePreviousLogin();
    void brandPinChanged(const QString& text);
    bool anyFailureFlagSet() const;
    QString statusText() const;
    void finish(bool confirmed);

    LoginServices m_services;
    PhoneWindowForLogin* m_phoneWindow;
    LoginDialogFlags m_flags;

    AccountRecord m_account; // as last taken from the fields or handed in
    QString m_registeredUser;
    int m_accountId = 0;
    QString m_statusCode;
    QByteArray m_lastReply;
    bool m_loginAttempted = false;
    bool m_attemptDone = false;
    bool m_internetReachable = false;
    // A Login attempt or a close is running. Its blocking steps let queued events through: a Login
    // press then starts nothing, and a close (the close button, Alt+F4, the desktop) is held until
    // the attempt has ended.
    bool m_busy = false;
    bool m_closeHeld = false;

    QPointer<LoginWindow> m_window;
    int m_internetTimer = 0;
};
