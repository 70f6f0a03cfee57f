#pragma once

#include "account/BalanceQuery.h"
#include "app/StartupWindows.h"
#include "engine/EngineEvent.h"
#include "enginesetup/LoginDialogAccess.h"
#include "enginesetup/PhoneWindowAccess.h"
#include "enginesetup/PhoneWindowEffects.h"
#include "storage/AccountFile.h"

#include <QDialog>
#include <QPointer>

class EngineApi;
class EngineSetup;
class QLabel;
class QLineEdit;
class QPushButton;
struct RegistrationFlags;

// Stand-in for the phone window until the skinned window is built. It runs the real phone window
// sequence, so the quarn executable provisions, registers, shows the balance and places and ends a
// call for real.
class InterimPhoneWindow : public StartupPhoneWindow,
                           public PhoneWindowAccess,
                           public BalanceLabel,
                           public EngineEventSink,
                           public PhoneWindowEffects
{
public:
    InterimPhoneWindow(EngineSetup& setup, EngineApi& engine, RegistrationFlags& flags,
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

    void showMessage(const QString& text) override;
    void closePhoneWindow() override { close(); }

private:
    void call();
    void end();

    EngineSetup& m_setup;
    EngineApi& m_engine;
    RegistrationFlags& m_flags;
    const LoginDialogAccess& m_loginDialog;
    Prompter& m_prompter;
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
