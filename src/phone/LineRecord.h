#pragma once

#include "phone/LinePhase.h"

#include <QString>

#include <array>

// How many lines the phone keeps: line buttons "1" to "6", indexes 0 to 5.
inline constexpr int kLineCount = 6;

// How a line button shows its call beside its picture: a connected call that is being talked on, or
// one on its way (dialled, ringing, answering) that is neither offered nor held.
enum class LineMark
{
    None,
    Connected,
    UnderWay,
};

// One line's call bookkeeping. The engine knows calls only by their identifiers; the phone maps them
// onto lines with these records.
struct LineRecord
{
    LinePhase phase = LinePhase::Idle; // moved on by the line table (LineTransitions.h) alone

    bool onHold = false;
    bool transferSent = false; // a blind transfer of this call was asked for
    bool inConference = false;
    bool encrypted = false;  // the connected call's media is encrypted, as the engine reported it
    int callId = -1;         // -1: none
    int transferCallId = -1; // the second call that is this line's transfer leg; -1: none
    QString dialedNumber;    // as the user dialled it, without the address around it
    QString callerNumber;    // the user part of an incoming caller's address
    QString callerName;      // the incoming caller's display name as shown (see CallerName.h); may be empty
    QString transferTarget;  // the number a far end's transfer request, agreed to, is calling
    QString captionText;
    QString durationText; // "hh:mm:ss" of the connected call
    int elapsedSeconds = 0;
    int durationTimer = 0; // id of the running duration timer, 0 when none
    char direction = 0;    // 'C' once an outgoing call connected, 'I' once an incoming one did
    int endReason = 0;     // why the engine said the call is ending; 0: an ordinary end

    // The progress flags and the status text, read from the phase.
    bool dialing() const
    {
        return phase == LinePhase::Dialing || phase == LinePhase::Ringing || phase == LinePhase::Answering;
    }
    bool incoming() const { return phase == LinePhase::Offered || phase == LinePhase::OfferAnswering; }
    // The called party is ringing, or was until the call reached its answer stage.
    bool ringing() const { return phase == LinePhase::Ringing || phase == LinePhase::Answering; }
    // The call reached its answer stage (a connected call has passed it).
    bool answering() const
    {
        return phase == LinePhase::Answering || phase == LinePhase::OfferAnswering ||
               phase == LinePhase::Connected;
    }
    bool connected() const { return phase == LinePhase::Connected; }
    // From the call's first engine event to its end.
    bool inUse() const { return phase != LinePhase::Idle; }
    QString statusText() const { return ::statusText(phase); }

    // True while anything at all is going on on the line (the checks before closing, the menu, the
    // connectivity loss).
    bool busy() const { return inUse() || onHold; }

    // A call is under way in one of the ways that keep About and Account Login away.
    bool callInProgress() const { return inUse(); }

    // An incoming call is offered and not yet answered.
    bool offered() const { return incoming() && callId != -1; }

    LineMark mark() const
    {
        if (connected() && !onHold && !inConference)
            return LineMark::Connected;
        if ((inUse() || callId >= 0) && !connected() && !incoming() && !onHold)
            return LineMark::UnderWay;
        return LineMark::None;
    }
};

using LineTable = std::array<LineRecord, kLineCount>;
