#include "phone/CallRoute.h"

#include "engine/EngineApi.h"
#include "phone/CallState.h"

namespace {

CallRoute routeKnownCall(const CallState& state, int callId)
{
    const LineRecord& selected = state.active();
    if (selected.transferCallId == callId)
        return {CallRole::SelectedLeg, state.activeLine};
    if (selected.callId == callId)
        return {CallRole::SelectedCall, state.activeLine};
    if (const int line = state.lineTransferringTo(callId); line >= 0)
        return {CallRole::BackgroundLeg, line};
    if (const int line = state.lineOwning(callId); line >= 0)
        return {CallRole::BackgroundCall, line};
    return {};
}

// A placed call. A leg the engine placed because the far end of a call on a line the user has left
// transferred that call is that line's: taken for the selected line's, its answer would hang up the
// selected line's call, which has nothing to do with it.
void placeCall(CallState& state, EngineApi& engine, int callId)
{
    if (state.lineOwning(callId) < 0) {
        const int transferred = engine.transferredCallOf(callId);
        const int owner = transferred > 0 ? state.lineOwning(transferred) : -1;
        if (owner >= 0 && owner != state.activeLine) {
            state.lineTable[owner].transferCallId = callId;
            return;
        }
    }
    LineRecord& line = state.active();
    if (!line.inUse())
        line.callId = callId;
    else if (line.callId != callId)
        line.transferCallId =
            callId; // a second call on a busy line is the transfer leg the engine made for it
}

// The offered call goes to the selected line when it is free, so that what the window shows (caller
// number, ring, answer) is about this call; otherwise to the first free line.
void placeOffer(CallState& state, int callId)
{
    int target = state.active().inUse() ? -1 : state.activeLine;
    for (int n = 0; target < 0 && n < kLineCount; ++n) {
        if (!state.lineTable[n].inUse())
            target = n;
    }
    if (target >= 0)
        state.lineTable[target].callId = callId;
}

} // namespace

CallRoute routeCall(CallState& state, EngineApi& engine, int callId, QuarnCallState event)
{
    if (event == QUARN_CALL_CALLING)
        placeCall(state, engine, callId);
    else if (event == QUARN_CALL_INCOMING)
        placeOffer(state, callId);
    return routeKnownCall(state, callId);
}
