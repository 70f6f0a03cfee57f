#pragma once

#include <QString>

#include <optional>

// What a confirmed login dialog hands to the phone window.
struct LoginOutcome
{
    int savePassword = 0;
    QString brandPin;
    QString userName;
    QString password;
    QString registeredUser;
    int accountId = 0;
};

// The login dialog as start-up drives it.
class StartupLoginDialog
{
public:
    virtual ~StartupLoginDialog() = default;

    // Fills the brand pin and user name; the password field and "Save Password" start empty.
    virtual void prefill(const QString& brandPin, const QString& userName) = 0;

    // Shows the dialog modally: the outcome when confirmed, nullopt when cancelled.
    virtual std::optional<LoginOutcome> exec() = 0;
};

// The account the phone window opens with: what the login dialog confirmed, or the saved account.
struct StartupAccount : LoginOutcome
{
    bool autoLoginPending = false; // this run skipped the login dialog
};

// The phone window as start-up drives it.
class StartupPhoneWindow
{
public:
    virtual ~StartupPhoneWindow() = default;

    // Opens the window with the account: engine set-up and registration run here.
    virtual void open(const StartupAccount& account) = 0;

    // Runs the window modally until it closes.
    virtual void exec() = 0;

    // Ends the modal run.
    virtual void close() = 0;
};
