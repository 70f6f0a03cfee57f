#include "phone/CallEndText.h"

#include "engine/QuarnEngine.h"

QString callEndText(int reason)
{
    switch (reason) {
    case 486: // Busy Here
    case 600: // Busy Everywhere
        return QStringLiteral("Busy");
    case 404: // Not Found
    case 604: // Does Not Exist Anywhere
        return QStringLiteral("Number not found");
    case 480: // Temporarily Unavailable
        return QStringLiteral("Not available");
    case 603: // Decline
        return QStringLiteral("Call declined");
    case QUARN_CALL_END_MEDIA_LOST:
        return QStringLiteral("Connection is lost");
    default:
        return {};
    }
}
