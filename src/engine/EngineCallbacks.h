#pragma once

#include "engine/QuarnEngine.h"

#include <condition_variable>
#include <mutex>

class EngineApi;
class EngineEventQueue;

// Receives registration results on the engine's thread. It must not wait for the window thread.
class RegistrationStateSink
{
public:
    virtual ~RegistrationStateSink() = default;
    virtual void onRegistrationState(int sipStatus) = 0;
};

// Routes the engine's C callbacks into the phone. Registration results go straight to the current
// registration sink on the engine's thread; call events (transfer requests and redirects among them)
// go into the event queue for the window thread; DTMF and hold confirmations are acknowledged and
// ignored. Every callback returns 1.
//
// The routing is process-wide because a C callback carries no object. Targets are attached with the
// guards below; detaching waits for a callback that is using the target, so no callback ever reaches
// a destroyed object.
namespace EngineCallbacks {

int onRegState(int unused, int sipStatus);
int onCallState(int callId, int state);
int onCallIncoming(int callId, const char* callerUri);
int onDtmfDigit(int callId, int digit);
int onCallHoldConfirm(int callId);
int onTransferRequest(int callId, const char* targetUri);
int onCallRedirected(int callId, const char* targetUri);
int onCallEndReason(int callId, int reason);
int onCallerName(int callId, const char* displayName);

// Hands the registration callback to the engine.
void installRegistrationCallback(EngineApi& engine);
// Hands the call callbacks to the engine (the additive ones where the engine takes them).
void installCallCallbacks(EngineApi& engine);

// While alive, call events go to `queue`.
class QueueAttachment
{
public:
    explicit QueueAttachment(EngineEventQueue& queue);
    ~QueueAttachment();
    QueueAttachment(const QueueAttachment&) = delete;
    QueueAttachment& operator=(const QueueAttachment&) = delete;
};

// While alive, registration results go to `sink`.
class RegistrationAttachment
{
public:
    explicit RegistrationAttachment(RegistrationStateSink& sink);
    ~RegistrationAttachment();
    RegistrationAttachment(const RegistrationAttachment&) = delete;
    RegistrationAttachment& operator=(const RegistrationAttachment&) = delete;

private:
    RegistrationStateSink* m_previous;
};

} // namespace EngineCallbacks
