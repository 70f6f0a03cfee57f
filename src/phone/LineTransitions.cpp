#include "phone/LineTransitions.h"

#include "phone/LineRecord.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace {
using P = LinePhase;
using E = LineEffect;

constexpr std::array kRows{
    LineTransition{P::Idle, QUARN_CALL_CALLING, P::Dialing, E::Dialing},
    // State 1 again for the line's own call keeps it dialing.
    LineTransition{P::Dialing, QUARN_CALL_CALLING, P::Dialing, E::Dialing},
    LineTransition{P::Idle, QUARN_CALL_INCOMING, P::Offered, E::Offer},
    LineTransition{P::Dialing, QUARN_CALL_RINGING, P::Ringing, E::Progress},
    LineTransition{P::Dialing, QUARN_CALL_ANSWERED, P::Answering, E::Progress},
    // A placed call whose earlier states the line never heard goes on from where it is told.
    LineTransition{P::Idle, QUARN_CALL_RINGING, P::Ringing, E::Progress},
    LineTransition{P::Idle, QUARN_CALL_ANSWERED, P::Answering, E::Progress},
    LineTransition{P::Ringing, QUARN_CALL_ANSWERED, P::Answering, E::Progress},
    LineTransition{P::Offered, QUARN_CALL_ANSWERED, P::OfferAnswering, E::Progress},
    // A call whose earlier states the line never heard connects all the same.
    LineTransition{P::Idle, QUARN_CALL_CONNECTED, P::Connected, E::Connect},
    LineTransition{P::Dialing, QUARN_CALL_CONNECTED, P::Connected, E::Connect},
    LineTransition{P::Ringing, QUARN_CALL_CONNECTED, P::Connected, E::Connect},
    LineTransition{P::Answering, QUARN_CALL_CONNECTED, P::Connected, E::Connect},
    LineTransition{P::Offered, QUARN_CALL_CONNECTED, P::Connected, E::Connect},
    LineTransition{P::OfferAnswering, QUARN_CALL_CONNECTED, P::Connected, E::Connect},
    // The transfer leg that took the line over connects as its call: on a line the user has left, or
    // after the line's own call ended first.
    LineTransition{P::Connected, QUARN_CALL_CONNECTED, P::Connected, E::Connect},
    // A call that ends in any phase frees its line; an idle line with a placed call logs the attempt.
    LineTransition{P::Idle, QUARN_CALL_ENDED, P::Idle, E::End},
    LineTransition{P::Dialing, QUARN_CALL_ENDED, P::Idle, E::End},
    LineTransition{P::Ringing, QUARN_CALL_ENDED, P::Idle, E::End},
    LineTransition{P::Answering, QUARN_CALL_ENDED, P::Idle, E::End},
    LineTransition{P::Offered, QUARN_CALL_ENDED, P::Idle, E::End},
    LineTransition{P::OfferAnswering, QUARN_CALL_ENDED, P::Idle, E::End},
    LineTransition{P::Connected, QUARN_CALL_ENDED, P::Idle, E::End},
};
} // namespace

QString toString(LineEffect effect)
{
    switch (effect) {
    case LineEffect::Dialing:
        return QStringLiteral("Dialing");
    case LineEffect::Offer:
        return QStringLiteral("Offer");
    case LineEffect::Progress:
        return QStringLiteral("Progress");
    case LineEffect::Connect:
        return QStringLiteral("Connect");
    case LineEffect::End:
        return QStringLiteral("End");
    }
    return QString();
}

std::span<const LineTransition> lineTransitions()
{
    return kRows;
}

const LineTransition* lineTransition(LinePhase from, QuarnCallState event)
{
    const auto row = std::find_if(kRows.begin(), kRows.end(), [&](const LineTransition& candidate) {
        return candidate.from == from && candidate.event == event;
    });
    return row == kRows.end() ? nullptr : &*row;
}

void enterPhase(LineRecord& line, int lineIndex, const LineTransition& row)
{
    qCDebug(lcEngine).noquote() << QStringLiteral("line %1, call %2: %3 on state %4 -> %5 (%6)")
                                       .arg(lineIndex + 1)
                                       .arg(line.callId)
                                       .arg(toString(row.from))
                                       .arg(int(row.event))
                                       .arg(toString(row.to), toString(row.effect));
    line.phase = row.to;
}

void dropProgress(LineRecord& line, int lineIndex)
{
    qCDebug(lcEngine).noquote() << QStringLiteral("line %1, call %2: %3 -> Idle (connection lost)")
                                       .arg(lineIndex + 1)
                                       .arg(line.callId)
                                       .arg(toString(line.phase));
    line.phase = LinePhase::Idle;
    line.encrypted = false;
}
