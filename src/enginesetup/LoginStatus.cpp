/*
 * Maps each login status to the text its status line shows, and a provisioning "status" code other
 * than "1" to the status that reports it.
 */
#include "enginesetup/LoginStatus.h"

QString loginStatusText(LoginStatus status)
{
    switch (status) {
    case LoginStatus::None:
        return QString();
    case LoginStatus::Restoring:
        // Restoring returns a single space rather than the empty text that None gives.
        return QStringLiteral(" ");
    case LoginStatus::NumericsOnly:
        return QStringLiteral("Please, Enter numerics only");
    case LoginStatus::Registering:
        return QStringLiteral("Registering...Please wait");
    case LoginStatus::WrongAccount:
        return QStringLiteral("Wrong Username/Password");
    case LoginStatus::UserNotFound:
        return QStringLiteral("User Not Found");
    case LoginStatus::RequestTimeout:
        return QStringLiteral("Request Timeout");
    case LoginStatus::WrongBrandPin:
        return QStringLiteral("Wrong Brand Pin");
    case LoginStatus::InactiveBrandPin:
        return QStringLiteral("Inactive Brand Pin");
    }
    // Reached only for a value outside the listed cases, such as one cast from an int.
    return QString();
}

std::optional<LoginStatus> rejectedStatus(const QString& status)
{
    // "2" and "0" both give InactiveBrandPin and "3" gives WrongBrandPin; any other code gives
    // nullopt.
    if (status == QLatin1String("2") || status == QLatin1String("0"))
        return LoginStatus::InactiveBrandPin;
    if (status == QLatin1String("3"))
        return LoginStatus::WrongBrandPin;
    return std::nullopt;
}
