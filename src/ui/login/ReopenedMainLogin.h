#pragma once

#include "enginesetup/ReopenedLoginDialog.h"
#include "ui/login/CMainLogin.h"

// The login dialog of Account Login: a CMainLogin of its own, marked reopened from the phone window
// and prefilled with the phone window's account. While it exists it is the dialog the engine's
// registration results go to; when it is destroyed they return to the start-up dialog.
class ReopenedMainLogin : public ReopenedLoginDialog
{
public:
    ReopenedMainLogin(const LoginServices& services, PhoneWindowForLogin& phoneWindow,
                      const AccountRecord& account);

    std::optional<AccountRecord> exec() override;
    void close() override;
    QWidget* window() const override;

    CMainLogin& dialog() { return m_dialog; }

private:
    CMainLogin m_dialog;
};

class MainLoginFactory : public ReopenedLoginDialogFactory
{
public:
    explicit MainLoginFactory(const LoginServices& services) : m_services(services) {}

    std::unique_ptr<ReopenedLoginDialog> create(PhoneWindowForLogin& phoneWindow,
                                                const AccountRecord& account) override;

private:
    LoginServices m_services;
};
