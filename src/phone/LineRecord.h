#pragma once

#include <QString>

#include <array>

// How many lines the phone keeps: line buttons "1" to "6", indexes 0 to 5.
inline constexpr int kLineCount = 6;

// How a line button shows its call beside its picture: a connected call that is being talked on, or
// one on its way (dialled, ringing, answering) that is neither offered nor held.
enum class LineMark {
    None,
    Connected,
    UnderWay,
};

// One line's call bookkeeping. The engine knows calls only by their identifiers; the phone maps them
// onto lines with these records. Flags hold 0 or 1.
struct LineRecord
{
    bool dialing = false;      // an outgoing call was placed here and is not yet connected
    bool incoming = false;     // an incoming call is offered here and not yet connected
    bool ringing = false;      // the called party is ringing
    bool answering = false;    // the call reached its answer stage
    bool connected = false;
    bool onHold = false;
    bool inUse = false;        // from the call's first engine event to its end
    bool transferSent = false; // a blind transfer of this call was asked for
    bool inConference = false;
    bool encrypted = false;    // the connected call's media is encrypted, as the engine reported it
    int callId = -1;           // -1: none
    int transferCallId = -1;   // the second call that is this line's transfer leg; -1: none
    QString dialedNumber;      // as the user dialled it, without the address around it
    QString callerNumber;      // the user part of an incoming caller's address
    QString callerName;        // the incoming caller's display name as shown (see CallerName.h); may be empty
    QString transferTarget;    // the number a far end's transfer request, agreed to, is calling
    QString statusText = QStringLiteral("Ready To Call...");
    QString captionText;
    QString durationText;      // "hh:mm:ss" of the connected call
    int elapsedSeconds = 0;
    int durationTimer = 0;     // id of the running duration timer, 0 when none
    char direction = 0;        // 'C' once an outgoing call connected, 'I' once an incoming one did
    int endReason = 0;         // why the engine said the call is ending; 0: an ordinary end

    // True while anything at all is going on on the line (the checks before closing, the menu, the
    // connectivity loss).
    bool busy() const { return dialing || incoming || inUse || connected || answering || ringing || onHold; }

    // A call is under way in one of the ways that keep About and Account Login away.
    bool callInProgress() const { return inUse || dialing || ringing || answering || connected; }

    // An incoming call is offered and not yet answered.
    bool offered() const { return incoming && !connected && callId != -1; }

    LineMark mark() const
    {
        if (connected && !onHold && !inConference)
            return LineMark::Connected;
        if ((dialing || ringing || answering || callId >= 0) && !connected && !incoming && !onHold)
            return LineMark::UnderWay;
        return LineMark::None;
    }

    // Forgets how far the call had come; the identifiers and the hold flag stay.
    void clearProgress()
    {
        dialing = false;
        incoming = false;
        inUse = false;
        connected = false;
        encrypted = false;
        answering = false;
        ringing = false;
    }
};

using LineTable = std::array<LineRecord, kLineCount>;
