#pragma once

#include "enginesetup/LoginDialogAccess.h"

struct LoginDialogFlags;

// A login dialog object as the registration-state handler addresses it: its flags, which the
// handler writes on the engine's thread, and its window, which the handler changes on the window
// thread only. The window may not exist (the dialog was never shown, or has closed): then the
// window operations do nothing.
class LoginDialogTarget : public LoginDialogAccess
{
public:
    virtual LoginDialogFlags& registrationFlags() = 0;

    // Throws away at most `limit` mouse and key events queued for the dialog's window while the
    // phone was busy, so that they are not replayed.
    virtual void discardPendingInput(int limit) = 0;

    // On the window thread, after the window changes of a result that answers an attempt: the
    // account registered, or was refused and the fields are enabled again.
    virtual void registrationAnswered(bool /*registered*/) {}
};
