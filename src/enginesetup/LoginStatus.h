#pragma once

#include <QString>

#include <optional>

// What the login dialog's status line says, as a value: the login and close sequences decide on it,
// and the line shows its text. Every text the line can show is written once, in loginStatusText.
enum class LoginStatus
{
    None,         // empty: nothing to say
    Restoring,    // a single space, while the previous account is logged in again
    NumericsOnly, // a non-digit was typed in the brand pin
    Registering,  // an attempt runs
    WrongAccount, // the registrar refused the user name or password
    UserNotFound,
    RequestTimeout,
    WrongBrandPin,    // provisioning "status" 3
    InactiveBrandPin, // provisioning "status" 2 or 0
};

QString loginStatusText(LoginStatus status);

// The status a provisioning "status" other than "1" shows: nothing for an unknown one.
std::optional<LoginStatus> rejectedStatus(const QString& status);
