#pragma once

#include <atomic>

// The phone window's registration flags. The registration-state handler writes them on the
// engine's thread; the phone window, the login dialogs and start-up read and write them on the
// window thread. One object, made by the composition root, lives for the whole run.
struct RegistrationFlags
{
    std::atomic<bool> loginDone{false};           // the phone window is the one in use
    std::atomic<bool> autoLoginPending{false};    // this run skipped the login dialog
    std::atomic<bool> autoLoginRegistered{false}; // set by the first 200 of an automatic login
    std::atomic<bool> reloginPending{false};      // Account Login is preparing its dialog
    std::atomic<bool> reloginRejected{false};     // that re-login was refused
    // A way out of the program has begun: from now on nothing signs in again (no login, no restore
    // of the previous account, no engine set-up) and the engine's late answers change nothing.
    std::atomic<bool> programEnding{false};
};
