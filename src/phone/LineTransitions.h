#pragma once

#include "engine/QuarnEngine.h"
#include "phone/LinePhase.h"

#include <span>

// What a call event does to the line it belongs to besides moving its phase on. The engine event
// handler applies it: on the selected line to the window's labels, buttons and sounds, on a line the
// user has left to that line's button.
enum class LineEffect
{
    Dialing,  // the end button is enabled
    Offer,    // the ring sound loops (selected line) and the flash timer starts
    Progress, // the status label shows the new phase's text (selected line)
    Connect,  // the direction is kept, the duration timer starts, the ring sound and the flash timer
              // stop; a call placed from a line the user has since left waits on hold
    End,      // the call is logged and the line freed
};

QString toString(LineEffect effect);

// One row of the line table: a call event in one phase of the line's own call.
struct LineTransition
{
    LinePhase from;
    QuarnCallState event;
    LinePhase to;
    LineEffect effect;
};

// Every row, in the order a call goes through them. A pair missing here changes nothing: the engine
// tells each state of a call at most once and in rising order, so the rows cover what it sends.
std::span<const LineTransition> lineTransitions();

// The row for `event` in `from`, or nullptr.
const LineTransition* lineTransition(LinePhase from, QuarnCallState event);

struct LineRecord;

// Moves `line` (the line at index `lineIndex`) on by `row` and logs the step in the engine's debug
// category. With `dropProgress` the only writer of a line's phase.
void enterPhase(LineRecord& line, int lineIndex, const LineTransition& row);

// The connection was lost: the line forgets how far its call had come, logged the same way. Its
// call identifiers and its hold mark stay until the engine reports the end, so no new call is placed
// on it meanwhile.
void dropProgress(LineRecord& line, int lineIndex);
