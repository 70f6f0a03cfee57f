#pragma once

#include "enginesetup/PhoneWindowForLogin.h"

class CallModel;
class ExitSequence;
class ReopenedLoginDialog;
class ReopenedLoginDialogFactory;
class Sleeper;
struct RegistrationFlags;

// Menu item "Account Login": unless a call or a box stands in the way, the engine is shut down and
// a login dialog reopened from the phone window signs in again, with the window's account or a new
// one. A re-login the service refused during the wait ends the program.
class AccountLogin
{
public:
    // The phone window as the dialog reaches it, and as the confirmed account reaches it.
    class View : public PhoneWindowForLogin
    {
    public:
        // The dialog confirmed `account`: the window signs in with it from now on.
        virtual void takeAccount(const AccountRecord& account) = 0;
    };

    // Without a factory the command stops after shutting the engine down.
    AccountLogin(CallModel& model, RegistrationFlags& flags, Sleeper& sleeper, ExitSequence& exits,
                 ReopenedLoginDialogFactory* factory, View& view);

    void accountLoginCommand();
    // The dialog while it is shown, else null.
    ReopenedLoginDialog* openDialog() const { return m_openDialog; }

private:
    bool mayOpen();

    CallModel& m_model;
    RegistrationFlags& m_flags;
    Sleeper& m_sleeper;
    ExitSequence& m_exits;
    ReopenedLoginDialogFactory* m_factory;
    View& m_view;
    ReopenedLoginDialog* m_openDialog = nullptr;
};
