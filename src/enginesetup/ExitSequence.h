#pragma once

#include "enginesetup/PhoneWindowEffects.h"
#include "phone/QuitRules.h"
#include "storage/AccountFile.h"

class EngineApi;
class PhoneContext;
struct RegistrationFlags;

// Every way out of the phone window: Close, Exit and Escape by the quit rules, the end of the
// process (a termination signal, the end of the desktop session), the service refusing the account
// and start-up's automatic-login fallback. Each writes the stored files back and shuts the engine
// down once; the window is the view that hides itself and ends its run.
class ExitSequence : public PhoneWindowEffects, public QuitRules::Window
{
public:
    // The stored files every way out writes back.
    class Files
    {
    public:
        virtual ~Files() = default;
        // The contacts, the call log and `account`; false when the data folder could not be made
        // and nothing was written.
        virtual bool save(const AccountRecord& account) = 0;
        // The contacts and the call log, for an exit that has written the account file its own way.
        virtual void saveWithoutAccount() = 0;
    };

    // The phone window's side of leaving.
    class View
    {
    public:
        virtual ~View() = default;
        virtual AccountRecord account() const = 0;
        virtual bool sideWindowBoxOpen() const = 0;
        // The tray icon, the connectivity timer, the side windows and the window go; an Account
        // Login dialog still up ends as cancelled; the window's run ends.
        virtual void leaveWindow() = 0;
        // Boxes and dialogs still open over the window end as cancelled, without their own ways out.
        virtual void endOpenBoxes() = 0;
        // Ends the event loop when the window never opened.
        virtual void quitApplication() = 0;
    };

    ExitSequence(PhoneContext& context, EngineApi& engine, RegistrationFlags& flags, Files& files,
                 View& view);

    void closeCommand();  // button 1079 and the window's close request
    void exitCommand();   // menu item "Exit"
    void escapeCommand(); // Escape and F4

    // The exit routine: writes the contacts, the call log and the account, then leaves. When the
    // data folder cannot be made it does nothing and the phone keeps running.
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

    // The stored lists were read: from now on a way out writes them back.
    void markStarted() { m_started = true; }
    bool leaving() const { return m_leaving; }

    // The registration ends once, however many ways out are taken; an engine set up again (Account
    // Login) must be shut down again.
    void shutdownEngine();
    void engineSetUpAgain() { m_engineShutDown = false; }

    bool sideWindowBoxOpen() const override { return m_view.sideWindowBoxOpen(); }

private:
    void leave();

    PhoneContext& m_context;
    EngineApi& m_engine;
    RegistrationFlags& m_flags;
    Files& m_files;
    View& m_view;
    QuitRules m_rules;
    bool m_started = false;
    bool m_leaving = false;
    bool m_engineShutDown = false;
};
