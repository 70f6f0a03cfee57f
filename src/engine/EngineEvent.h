#pragma once

#include <QString>

// A call event reported by the engine, carried to the window thread.
struct EngineEvent
{
    enum class Kind { CallState, CallIncoming, CallEndReason };

    Kind kind = Kind::CallState;
    int callId = 0;
    int state = 0;      // CallState: 1 to 6
    QString callerUri;  // CallIncoming
    int reason = 0;     // CallEndReason: what the engine's end-reason callback told

    static EngineEvent callState(int callId, int state) { return {Kind::CallState, callId, state, {}}; }
    static EngineEvent callIncoming(int callId, QString uri) { return {Kind::CallIncoming, callId, 0, std::move(uri)}; }

    static EngineEvent callEndReason(int callId, int reason)
    {
        EngineEvent event{Kind::CallEndReason, callId, 0, {}};
        event.reason = reason;
        return event;
    }

    bool operator==(const EngineEvent&) const = default;
};

// Handles call events on the window thread.
class EngineEventSink
{
public:
    virtual ~EngineEventSink() = default;
    virtual void handleEngineEvent(const EngineEvent& event) = 0;
};
