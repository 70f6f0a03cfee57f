#pragma once

#include "enginesetup/LoginDialogTarget.h"
#include "enginesetup/RegistrationStateHandler.h"

// The login dialog of the moment, as the phone window's engine set-up reads it: a dialog reopened
// with Account Login while it lives, the start-up dialog otherwise. The registration-state handler
// keeps track of which one that is; the start-up dialog stays attached for the whole run.
class CurrentLoginDialog : public LoginDialogAccess
{
public:
    CurrentLoginDialog(const RegistrationStateHandler& registration, LoginDialogAccess& startupDialog)
        : m_registration(registration), m_startupDialog(startupDialog)
    {
    }

    QString brandPinField() const override { return dialog().brandPinField(); }
    QString userNameField() const override { return dialog().userNameField(); }
    QString passwordField() const override { return dialog().passwordField(); }
    bool savePasswordChecked() const override { return dialog().savePasswordChecked(); }
    void showStatus(LoginStatus status) override { dialog().showStatus(status); }
    void enableFields() override { dialog().enableFields(); }
    bool loginAttempted() const override { return dialog().loginAttempted(); }
    bool reopenedFromPhone() const override { return dialog().reopenedFromPhone(); }
    bool restoringAccount() const override { return dialog().restoringAccount(); }
    bool allFailureFlagsSet() const override { return dialog().allFailureFlagsSet(); }
    void clearFailureFlags() override { dialog().clearFailureFlags(); }
    void setStatusCode(const QString& status) override { dialog().setStatusCode(status); }
    void setLastReply(const QByteArray& reply) override { dialog().setLastReply(reply); }
    QByteArray lastReply() const override { return dialog().lastReply(); }
    void takeAccount(const AccountRecord& account, const QString& registeredUser) override
    {
        dialog().takeAccount(account, registeredUser);
    }
    void setAccountId(int accountId) override { dialog().setAccountId(accountId); }

private:
    LoginDialogAccess& dialog() const
    {
        if (LoginDialogTarget* current = m_registration.currentDialog())
            return *current;
        return m_startupDialog;
    }

    const RegistrationStateHandler& m_registration;
    LoginDialogAccess& m_startupDialog;
};
