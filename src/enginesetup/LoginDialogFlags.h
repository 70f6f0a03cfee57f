#pragma once

#include <atomic>

// The flags of one login dialog object that the registration-state handler writes on the engine's
// thread and the dialog's wait loop polls on the window thread.
struct LoginDialogFlags
{
    std::atomic<bool> registered{false};           // the engine reported this dialog's account as registered
    std::atomic<bool> authenticationFailed{false}; // 401/403 while the dialog waited
    std::atomic<bool> timedOut{false};             // 408 before any success
    std::atomic<bool> notFound{false};             // 404, or 503 before any success
    std::atomic<bool> restoringAccount{false};     // the reopened dialog is putting the previous account back
    std::atomic<bool> restoreRejected{false};      // that previous account was refused
};
