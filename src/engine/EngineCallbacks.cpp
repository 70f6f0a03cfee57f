/*
 * Connects the engine's C callbacks to the phone through two process-wide slots, one holding the
 * event queue and one holding the registration sink. Each callback acquires its slot, which counts
 * it as a user, calls the target outside the mutex, and then releases it. Replacing a target waits
 * on the condition variable until that count is zero. The attachment guards are the only callers
 * of replace: a queue attachment detaches to no target, while registration attachments nest, each
 * restoring the sink it displaced.
 */
#include "engine/EngineCallbacks.h"

#include "engine/EngineApi.h"
#include "engine/EngineEventQueue.h"

#include <QString>

namespace EngineCallbacks {

namespace {

// A target pointer plus the number of callbacks using it right now.
template <typename Target> struct Slot
{
    std::mutex mutex;
    std::condition_variable idle;
    Target* target = nullptr;
    int users = 0;

    Target* acquire()
    {
        std::lock_guard lock(mutex);
        if (target)
            ++users;
        return target;
    }

    void release()
    {
        std::lock_guard lock(mutex);
        // Waiters woken in replace recheck users == 0 under the mutex.
        if (--users == 0)
            idle.notify_all();
    }

    // Swaps the target once no callback uses the old one. A callback that runs on this same thread
    // (the engine calling back from inside an export) cannot be waited for and is not in flight here.
    Target* replace(Target* next)
    {
        std::unique_lock lock(mutex);
        // The predicate form guards against spurious wake-ups and returns at once when no callback
        // is in flight.
        idle.wait(lock, [this] { return users == 0; });
        Target* previous = target;
        target = next;
        return previous;
    }
};

Slot<EngineEventQueue>& queueSlot()
{
    // Function-local statics are built on first use in a thread-safe way, whichever thread calls
    // first.
    static Slot<EngineEventQueue> slot;
    return slot;
}

Slot<RegistrationStateSink>& registrationSlot()
{
    static Slot<RegistrationStateSink> slot;
    return slot;
}

template <typename Target, typename Use> void withTarget(Slot<Target>& slot, Use use)
{
    // release runs only after a successful acquire. A null target means the event is dropped.
    if (Target* target = slot.acquire()) {
        use(*target);
        slot.release();
    }
}

} // namespace

int onRegState(int, int sipStatus)
{
    withTarget(registrationSlot(), [&](RegistrationStateSink& sink) { sink.onRegistrationState(sipStatus); });
    return 1;
}

int onCallState(int callId, int state)
{
    withTarget(queueSlot(),
               [&](EngineEventQueue& queue) { queue.post(EngineEvent::callState(callId, state)); });
    return 1;
}

int onCallIncoming(int callId, const char* callerUri)
{
    // The text is converted before the slot is acquired, so the target is held only while the
    // event is posted.
    QString uri = callerUri ? QString::fromLocal8Bit(callerUri) : QString();
    withTarget(queueSlot(),
               [&](EngineEventQueue& queue) { queue.post(EngineEvent::callIncoming(callId, uri)); });
    return 1;
}

int onTransferRequest(int callId, const char* targetUri)
{
    QString target = targetUri ? QString::fromLocal8Bit(targetUri) : QString();
    withTarget(queueSlot(),
               [&](EngineEventQueue& queue) { queue.post(EngineEvent::transferRequest(callId, target)); });
    return 1;
}

int onCallRedirected(int callId, const char* targetUri)
{
    QString target = targetUri ? QString::fromLocal8Bit(targetUri) : QString();
    withTarget(queueSlot(),
               [&](EngineEventQueue& queue) { queue.post(EngineEvent::callRedirected(callId, target)); });
    return 1;
}

int onDtmfDigit(int, int)
{
    return 1;
}

int onCallHoldConfirm(int)
{
    return 1;
}

int onCallEndReason(int callId, int reason)
{
    withTarget(queueSlot(),
               [&](EngineEventQueue& queue) { queue.post(EngineEvent::callEndReason(callId, reason)); });
    return 1;
}

int onCallerName(int callId, const char* displayName)
{
    QString name = displayName ? QString::fromLocal8Bit(displayName) : QString();
    withTarget(queueSlot(),
               [&](EngineEventQueue& queue) { queue.post(EngineEvent::callerName(callId, name)); });
    return 1;
}

void installRegistrationCallback(EngineApi& engine)
{
    engine.setRegStateCallback(&onRegState);
}

void installCallCallbacks(EngineApi& engine)
{
    engine.setCallStateCallback(&onCallState);
    engine.setCallIncomingCallback(&onCallIncoming);
    engine.setDtmfDigitCallback(&onDtmfDigit);
    engine.setCallHoldConfirmCallback(&onCallHoldConfirm);
    engine.setTransferRequestCallback(&onTransferRequest);
    engine.setCallRedirectedCallback(&onCallRedirected);
    engine.setCallEndReasonCallback(&onCallEndReason);
    engine.setCallerNameCallback(&onCallerName);
}

QueueAttachment::QueueAttachment(EngineEventQueue& queue)
{
    // Blocks until any callback still posting to the previous queue has finished.
    queueSlot().replace(&queue);
}

QueueAttachment::~QueueAttachment()
{
    // Leaves no queue rather than restoring an earlier one, so later call events are dropped.
    queueSlot().replace(nullptr);
}

RegistrationAttachment::RegistrationAttachment(RegistrationStateSink& sink)
    : m_previous(registrationSlot().replace(&sink))
{
}

RegistrationAttachment::~RegistrationAttachment()
{
    // Restoring the displaced sink lets attachments nest, provided they are destroyed in reverse
    // order.
    registrationSlot().replace(m_previous);
}

} // namespace EngineCallbacks
