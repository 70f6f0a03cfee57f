#pragma once

#include "enginesetup/LoginFlow.h"
#include "enginesetup/LoginServices.h"
#include "enginesetup/LoginView.h"
#include "enginesetup/StartupWindows.h"
#include "storage/AccountFile.h"
#include "ui/login/LoginWindow.h"

#include <QPointer>

class PhoneWindowForLogin;

// The login dialog: its flow (LoginFlow, which decides everything) and, while it is shown, its
// window. The one built at start-up lives for the whole run; each Account Login builds another,
// reopened from the phone window.
class CMainLogin : public StartupLoginDialog, public LoginView
{
public:
    // With a phone window the dialog is the one reopened from it.
    explicit CMainLogin(LoginServices services, PhoneWindowForLogin* reopenedFrom = nullptr);

    // Start-up: brand pin and user name only; the password and "Save Password" start empty.
    void prefill(const QString& brandPin, const QString& userName) override;
    // Reopened: the phone window's whole account.
    void prefill(const AccountRecord& account);

    // Shows the dialog modally: the confirmed login, or nullopt when it was closed.
    std::optional<LoginOutcome> exec() override;

    LoginFlow& flow() { return m_flow; }
    const LoginFlow& flow() const { return m_flow; }
    // The window while the dialog is shown (tests find its controls), else null.
    LoginWindow* window() const { return m_window; }

    // LoginView
    QString brandPin() const override;
    QString userName() const override;
    QString password() const override;
    bool savePasswordChecked() const override;
    void fill(const AccountRecord& account) override;
    void replaceBrandPin(const QString& text) override;
    void showStatus(LoginStatus status) override;
    void setFieldsEnabled(bool enabled) override;
    void showAttemptPicture() override;
    QPoint position() const override;
    void discardPendingInput(int limit) override;
    void finish(bool confirmed) override;

private:
    LoginServices m_services;
    LoginFlow m_flow;
    QPointer<LoginWindow> m_window;
};
