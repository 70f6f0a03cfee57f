#pragma once

#include "engine/QuarnEngine.h"

class EngineApi;
struct CallState;

// Whose a call event is: the selected line's own call, the selected line's transfer leg, or the same
// on a line the user has left. A call no line knows belongs to none.
enum class CallRole
{
    None,
    SelectedCall,
    SelectedLeg,
    BackgroundCall,
    BackgroundLeg,
};

struct CallRoute
{
    CallRole role = CallRole::None;
    int line = -1;

    bool selected() const { return role == CallRole::SelectedCall || role == CallRole::SelectedLeg; }
    bool leg() const { return role == CallRole::SelectedLeg || role == CallRole::BackgroundLeg; }
};

// The one place that decides which line and role a call event belongs to. A new call (state 1 or 2)
// is first given a line: an offered call the selected line when it is free, else the first free
// line; a placed call the selected line, or, when the selected line is busy with another call, the
// place of that line's transfer leg; a call the engine placed because a far end transferred the call
// of a line the user has left, that line's transfer leg.
CallRoute routeCall(CallState& state, EngineApi& engine, int callId, QuarnCallState event);
