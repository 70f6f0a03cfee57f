#pragma once

#include "storage/AccountFile.h"

#include <QRect>
#include <QString>

// The phone window as a login dialog reopened from it (Account Login) reaches it: the dialog hides
// it while open, hands a successful login over, or restores the previous account when closed.
class PhoneWindowForLogin
{
public:
    virtual ~PhoneWindowForLogin() = default;

    virtual AccountRecord account() const = 0; // the phone window's own account

    virtual void hidePhoneWindow() = 0;
    // Shows the phone window again at the dialog's position.
    virtual void showPhoneWindowAt(const QPoint& topLeft) = 0;

    // A successful login in the reopened dialog: the phone window takes the account and the
    // registered user, then runs its engine set-up sequence and the balance query.
    virtual void takeLogin(const AccountRecord& account, const QString& registeredUser, int accountId) = 0;
    virtual void runPhoneWindowSequenceAndBalance() = 0;

    // Runs the phone window's engine set-up sequence with its own account (restoring it).
    virtual void runPhoneWindowSequence() = 0;

    // Closes the phone window with cancel: the program ends (saving as every way out does).
    virtual void closePhoneWindow() = 0;

    // The login dialog's timer writes the phone window's `internetUp` (in the opposite sense).
    virtual void setInternetUp(bool up) = 0;
};
