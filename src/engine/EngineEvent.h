#pragma once

#include <QString>

// A call event reported by the engine, carried to the window thread.
struct EngineEvent
{
    // TransferRequest: the far end asks that the call be transferred to `callerUri`; CallRedirected:
    // the callee redirected the call attempt to `callerUri`. Both wait for the user. CallEndReason:
    // why the call is ending (its state 6 follows). CallerName: the display name of the caller whose
    // CallIncoming follows, in `callerUri`, as the far end wrote it.
    enum class Kind
    {
        CallState,
        CallIncoming,
        TransferRequest,
        CallRedirected,
        CallEndReason,
        CallerName
    };

    Kind kind = Kind::CallState;
    int callId = 0;
    int state = 0;     // CallState: 1 to 6
    QString callerUri; // CallIncoming; the target of TransferRequest and CallRedirected
    int reason = 0;    // CallEndReason: what the engine's end-reason callback told

    static EngineEvent callState(int callId, int state) { return {Kind::CallState, callId, state, {}}; }
    static EngineEvent callIncoming(int callId, QString uri)
    {
        return {Kind::CallIncoming, callId, 0, std::move(uri)};
    }
    static EngineEvent transferRequest(int callId, QString target)
    {
        return {Kind::TransferRequest, callId, 0, std::move(target)};
    }
    static EngineEvent callRedirected(int callId, QString target)
    {
        return {Kind::CallRedirected, callId, 0, std::move(target)};
    }

    static EngineEvent callerName(int callId, QString name)
    {
        return {Kind::CallerName, callId, 0, std::move(name)};
    }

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
