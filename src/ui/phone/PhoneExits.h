#pragma once

#include "enginesetup/PhoneWindowEffects.h"
#include "phone/QuitRules.h"

class CKivSoftPhoneDlg;
class QEventLoop;

// Every way out of the phone window: Close, Exit and Escape by the quit rules, the end of the
// process, and the registration's own ending. Each saves the stored files and shuts the engine down.
class PhoneExits : public PhoneWindowEffects, public QuitRules::Window
{
public:
    explicit PhoneExits(CKivSoftPhoneDlg& window);

    void closeCommand();  // button 1079 and the window's close request
    void exitCommand();   // menu item "Exit"
    void escapeCommand(); // Escape and F4

    // The exit routine: writes the contacts, the call log and the account, removes the tray icon,
    // shuts the engine down and closes the window. When the data folder cannot be made it does
    // nothing and the phone keeps running.
    void saveAndExit() override;
    // The process is asked to end (SIGTERM, SIGHUP, SIGINT, the session's end), for `reason`, which
    // goes to standard error: the same save, then every running loop ends, open boxes included.
    // Before the window opened nothing was read, so nothing is written.
    void terminate(const QString& reason);
    // Start-up's automatic-login fallback ends the window: it has written the account file its own way.
    void closeWithoutAccount();

    // PhoneWindowEffects: the registration's results on the window; its closing is the service
    // refusing the account.
    void showMessage(const QString& text) override;
    void closePhoneWindow() override;

    // The window's own run, from its showing to its way out; the engine is shut down after it.
    void run();
    // The stored lists were read: from now on a way out writes them back.
    void markStarted() { m_started = true; }
    bool leaving() const { return m_leaving; }

    // The registration ends once, however many ways out are taken; an engine set up again (Account
    // Login) must be shut down again.
    void shutdownEngine();
    void engineSetUpAgain() { m_engineShutDown = false; }

    bool sideWindowBoxOpen() const override;

private:
    void leave();

    CKivSoftPhoneDlg& m_window;
    QuitRules m_rules;
    QEventLoop* m_runLoop = nullptr; // while run() runs
    bool m_started = false;
    bool m_leaving = false;
    bool m_engineShutDown = false;
};
