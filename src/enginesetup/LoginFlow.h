#pragma once

#include "common/Ticker.h"
#include "enginesetup/LoginDialogFlags.h"
#include "enginesetup/LoginDialogTarget.h"
#include "enginesetup/LoginServices.h"
#include "enginesetup/LoginStatus.h"
#include "enginesetup/StartupWindows.h"
#include "storage/AccountFile.h"

#include <QObject>

#include <optional>

class LoginView;
class PhoneWindowForLogin;

// The whole login dialog without its window: the Login steps, the close table, the wait for the
// registration answer, the restore of the previous account and the flags the registration-state
// handler writes. The window (a LoginView) shows what the flow decides and hands it the user's
// commands. The flow is attached to the registration-state handler from construction to destruction;
// the one built at start-up lives for the whole run, each Account Login builds another, reopened
// from the phone window.
class LoginFlow : public QObject, public LoginDialogTarget
{
    Q_OBJECT

public:
    // Tries of the registration wait, and the time of each.
    static constexpr int kRegistrationWaits = 5;
    static constexpr int kRegistrationWaitMs = 600;

    // With a phone window the dialog is the one reopened from it.
    explicit LoginFlow(LoginServices services, PhoneWindowForLogin* reopenedFrom = nullptr);
    ~LoginFlow() override;

    // Start-up: brand pin and user name only; the password and "Save Password" start empty.
    void prefill(const QString& brandPin, const QString& userName);
    // Reopened: the phone window's whole account.
    void prefill(const AccountRecord& account);

    // The window has opened: it is filled and the flow drives it until closed().
    void opened(LoginView& view);
    // The window has gone: the confirmed login, or nullopt when it was closed.
    std::optional<LoginOutcome> closed(bool confirmed);

    // The user's commands.
    void login();
    void close();
    void brandPinEdited(const QString& text);

    // Once the account is registered, a press no longer moves the dialog.
    bool dragAllowed() const { return !m_flags.registered; }

    LoginStatus status() const { return m_status; }
    QString statusCode() const { return m_statusCode; }
    // A Login press is being handled, its wait for the registration answer included.
    bool attemptRunning() const { return m_busy; }

    // LoginDialogAccess
    QString brandPinField() const override;
    QString userNameField() const override;
    QString passwordField() const override;
    bool savePasswordChecked() const override;
    void showStatus(LoginStatus status) override;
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
    void registrationAnswered(bool registered) override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool attemptLogin();
    void endAttempt();
    void waitTick();
    void succeeded();
    void stopWaiting();
    void giveUpForTheEnd();
    void leaveForTheEnd();
    bool programEnding() const;
    void restoreAccount();
    void restorePreviousLogin();
    bool anyFailureFlagSet() const;
    void finish(bool confirmed);

    LoginServices m_services;
    PhoneWindowForLogin* m_phoneWindow;
    LoginDialogFlags m_flags;
    TimerTicker m_ownTicker;
    Ticker& m_ticker;

    AccountRecord m_account; // as last taken from the fields or handed in
    QString m_registeredUser;
    int m_accountId = 0;
    QString m_statusCode;
    QByteArray m_lastReply;
    LoginStatus m_status = LoginStatus::None;
    bool m_loginAttempted = false;
    bool m_attemptDone = false;
    bool m_internetReachable = false;
    // A Login attempt or a close is running. A Login press then starts nothing; a close during the
    // blocking steps of an attempt (which let queued events through) is held until they are over.
    bool m_busy = false;
    bool m_closeHeld = false;
    // The attempt waits for the registration answer; the window is live meanwhile.
    bool m_waiting = false;
    int m_waits = 0;
    bool m_finished = false; // the window was told to close, confirmed or not

    LoginView* m_view = nullptr;
    int m_internetTimer = 0;
};
