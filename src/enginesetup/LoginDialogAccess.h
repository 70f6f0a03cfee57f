#pragma once

#include <QByteArray>
#include <QString>

struct AccountRecord;
enum class LoginStatus;

// The login dialog as the engine set-up sequences reach it: its fields, status label and flags.
// The dialog implements it; tests use a plain recording double.
class LoginDialogAccess
{
public:
    virtual ~LoginDialogAccess() = default;

    // Fields and the "Save Password" check box, as the user left them.
    virtual QString brandPinField() const = 0;
    virtual QString userNameField() const = 0;
    virtual QString passwordField() const = 0;
    virtual bool savePasswordChecked() const = 0;

    virtual void showStatus(LoginStatus status) = 0; // the status label
    virtual void enableFields() = 0;                 // brand pin, user name and password

    virtual bool loginAttempted() const = 0;
    virtual bool reopenedFromPhone() const = 0;
    virtual bool restoringAccount() const = 0;

    // The authentication-failed, timed-out and not-found flags of the registration handler.
    virtual bool allFailureFlagsSet() const = 0;
    virtual void clearFailureFlags() = 0;

    // Results of the login sequence, kept by the dialog.
    virtual void setStatusCode(const QString& status) = 0;
    virtual void setLastReply(const QByteArray& reply) = 0;
    virtual QByteArray lastReply() const = 0;
    // The account taken from the fields and the user name registered with it.
    virtual void takeAccount(const AccountRecord& account, const QString& registeredUser) = 0;
    virtual void setAccountId(int accountId) = 0;
};
