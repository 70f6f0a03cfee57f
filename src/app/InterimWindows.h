#pragma once

#include "app/StartupWindows.h"
#include "enginesetup/LoginDialogAccess.h"
#include "storage/AccountFile.h"

#include <QDialog>
#include <QPointer>

class EngineApi;
class EngineSetup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RegistrationMonitor;

// The text the login dialog and the phone window show for a registration status.
QString registrationText(int status);

// A stand-in for the login dialog until the skinned one is built. It runs the real login sequence,
// so the quarn executable provisions and registers for real.
class InterimLoginDialog : public StartupLoginDialog, public LoginDialogAccess
{
public:
    InterimLoginDialog(EngineSetup& setup, EngineApi& engine, RegistrationMonitor& registration);

    void prefill(const QString& brandPin, const QString& userName) override;
    std::optional<LoginOutcome> exec() override;

    QString brandPinField() const override;
    QString userNameField() const override;
    QString passwordField() const override;
    bool savePasswordChecked() const override;
    void showStatus(const QString& text) override;
    void enableFields() override;
    bool loginAttempted() const override { return m_loginAttempted; }
    bool reopenedFromPhone() const override { return false; }
    bool restoringAccount() const override { return false; }
    bool allFailureFlagsSet() const override { return false; }
    void clearFailureFlags() override {}
    void setStatusCode(const QString& status) override { m_statusCode = status; }
    void setLastReply(const QByteArray& reply) override { m_lastReply = reply; }
    QByteArray lastReply() const override { return m_lastReply; }
    void takeAccount(const AccountRecord& account, const QString& registeredUser) override;
    void setAccountId(int accountId) override { m_outcome.accountId = accountId; }

private:
    void login();

    EngineSetup& m_setup;
    EngineApi& m_engine;
    RegistrationMonitor& m_registration;
    QString m_brandPinPrefill;
    QString m_userNamePrefill;
    bool m_loginAttempted = false;
    QString m_statusCode;
    QByteArray m_lastReply;
    LoginOutcome m_outcome;

    // Alive while the dialog is shown.
    QPointer<QDialog> m_dialog;
    QLineEdit* m_brandPin = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_savePassword = nullptr;
    QLabel* m_status = nullptr;
};
