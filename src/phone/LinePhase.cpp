/*
 * Gives each line phase a name for debug logs and the status text shown for the selected line.
 */
#include "phone/LinePhase.h"

QString toString(LinePhase phase)
{
    switch (phase) {
    case LinePhase::Idle:
        return QStringLiteral("Idle");
    case LinePhase::Dialing:
        return QStringLiteral("Dialing");
    case LinePhase::Ringing:
        return QStringLiteral("Ringing");
    case LinePhase::Answering:
        return QStringLiteral("Answering");
    case LinePhase::Offered:
        return QStringLiteral("Offered");
    case LinePhase::OfferAnswering:
        return QStringLiteral("OfferAnswering");
    case LinePhase::Connected:
        return QStringLiteral("Connected");
    }
    // A value outside the enumerators gives an empty string, here and in statusText.
    return QString();
}

QString statusText(LinePhase phase)
{
    switch (phase) {
    case LinePhase::Idle:
        return QStringLiteral("Ready To Call...");
    case LinePhase::Dialing:
        return QStringLiteral("Calling...");
    case LinePhase::Ringing:
        return QStringLiteral("Ringing...");
    case LinePhase::Answering:
    // Both answer stages, of a placed call and of an offered one, show the same text.
    case LinePhase::OfferAnswering:
        return QStringLiteral("Answer...");
    case LinePhase::Offered:
        return QStringLiteral("Incoming...");
    case LinePhase::Connected:
        return QStringLiteral("Connected...");
    }
    return QString();
}
