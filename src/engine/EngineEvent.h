#pragma once

#include <QString>

// A call event reported by the engine, carried to the window thread.
struct EngineEvent
{
    enum class Kind { CallState, CallIncoming };

    Kind kind = Kind::CallState;
    int callId = 0;
    int state = 0;      // CallState: 1 to 6
    QString callerUri;  // CallIncoming

    static EngineEvent callState(int callId, int state) { return {Kind::CallState, callId, state, {}}; }
    static EngineEvent callIncoming(int callId, QString uri) { return {Kind::CallIncoming, callId, 0, std::move(uri)}; }

    bool operator==(const EngineEvent&) const = default;
};

// Handles call events on the window thread.
class EngineEventSink
{
public:
    virtual ~EngineEventSink() = default;
    virtual void handleEngineEvent(const EngineEvent& event) = 0;
};
