#pragma once

#include "storage/AccountFile.h"

#include <memory>
#include <optional>

class PhoneWindowForLogin;
class QWidget;

// The login dialog that Account Login opens from the phone window: a new dialog object marked
// reopened, prefilled with the phone window's account.
class ReopenedLoginDialog
{
public:
    virtual ~ReopenedLoginDialog() = default;

    // Shows the dialog modally: the account confirmed, or nullopt when it was closed.
    virtual std::optional<AccountRecord> exec() = 0;
    // Closes it without showing it (the re-login was refused during Account Login's wait).
    virtual void close() = 0;
    // Its window while it is shown (the tray icon hides and shows it), else null.
    virtual QWidget* window() const = 0;
};

// Made by the composition root; Account Login asks it for each dialog.
class ReopenedLoginDialogFactory
{
public:
    virtual ~ReopenedLoginDialogFactory() = default;
    virtual std::unique_ptr<ReopenedLoginDialog> create(PhoneWindowForLogin& phoneWindow,
                                                        const AccountRecord& account) = 0;
};
