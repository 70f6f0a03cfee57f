#pragma once

#include "account/BalanceQuery.h"
#include "app/StartupWindows.h"
#include "engine/EngineEvent.h"
#include "enginesetup/LoginDialogAccess.h"
#include "enginesetup/PhoneWindowAccess.h"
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

// Stand-ins for the login dialog and the phone window until those windows are built. They run the
// real login and phone window sequences, so the quarn executable provisions, registers, shows the
// balance and places and ends a call for real; the skinned windows replace them.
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

class InterimPhoneWindow : public StartupPhoneWindow,
                           public PhoneWindowAccess,
                           public BalanceLabel,
                           public EngineEventSink
{
public:
    InterimPhoneWindow(EngineSetup& setup, EngineApi& engine, RegistrationMonitor& registration,
                       const LoginDialogAccess& loginDialog, HttpClient& http, Prompter& prompter,
                       BalanceQuerySettings balanceSettings);
    ~InterimPhoneWindow() override;

    void open(const StartupAccount& account) override;
    bool autoLoginRegistered() const override;
    void exec() override;
    void close() override;

    AccountRecord account() const override { return m_account; }
    void showRegistrationState(const QString& text) override;
    void enableSavePasswordBox() override {}
    void showSubmitButton() override {}
    void showHeader(const QString& text) override;
    void showFooter(const QString& text) override;
    void keepStatus(const QString& status) override { m_status = status; }
    void keepReplyValues(const PhoneReplyValues& values) override { m_reply = values; }
    void setRegisteredUser(const QString& userName) override { m_registeredUser = userName; }
    void setAccountId(int accountId) override { m_accountId = accountId; }
    void skipOpeningBalanceQuery() override { m_skipBalance = true; }

    void setBalanceText(const QString& text) override;
    void showBalance() override;

    void handleEngineEvent(const EngineEvent& event) override;

private:
    void call();
    void end();

    EngineSetup& m_setup;
    EngineApi& m_engine;
    RegistrationMonitor& m_registration;
    const LoginDialogAccess& m_loginDialog;
    BalanceQuery m_balance;

    AccountRecord m_account;
    QString m_status;
    PhoneReplyValues m_reply;
    QString m_registeredUser;
    int m_accountId = 0;
    bool m_skipBalance = false;
    int m_callId = -1;

    QDialog m_window;
    QLabel* m_header;
    QLabel* m_registrationState;
    QLabel* m_balanceLabel;
    QLabel* m_callState;
    QLabel* m_footer;
    QLineEdit* m_number;
    QPushButton* m_callButton;
    QPushButton* m_endButton;
};
