#pragma once

#include "engine/QuarnEngine.h"

#include <atomic>

// The callbacks the phone handed over. They outlive any one start of the engine: the phone may hand
// them over before dll_init and keeps them across a shutdown and a new start. A callback that throws
// (the phone is C to this library, but its callbacks may be C++) loses that one report; the worker
// thread and liblinphone, whose C frames an exception must never cross, go on.
struct EngineCallbackTable
{
    std::atomic<QuarnRegStateCallback> regState{nullptr};
    std::atomic<QuarnCallStateCallback> callState{nullptr};
    std::atomic<QuarnCallIncomingCallback> callIncoming{nullptr};
    std::atomic<QuarnDtmfDigitCallback> dtmfDigit{nullptr};
    std::atomic<QuarnCallHoldConfirmCallback> holdConfirm{nullptr};
    std::atomic<QuarnTransferRequestCallback> transferRequest{nullptr};
    std::atomic<QuarnCallRedirectedCallback> callRedirected{nullptr};
    std::atomic<QuarnCallEndReasonCallback> endReason{nullptr};
    std::atomic<QuarnCallerNameCallback> callerName{nullptr};

    void registration(int status) const { tell(regState, 0, status); }
    void state(int callId, int state) const { tell(callState, callId, state); }
    void incoming(int callId, const char* uri) const { tell(callIncoming, callId, uri); }
    void digit(int callId, int digit) const { tell(dtmfDigit, callId, digit); }
    void held(int callId) const { tell(holdConfirm, callId); }
    // False when the phone took no transfer requests: the request is then refused.
    bool transferRequested(int callId, const char* target) const
    {
        if (!transferRequest.load())
            return false;
        tell(transferRequest, callId, target);
        return true;
    }
    void redirected(int callId, const char* target) const { tell(callRedirected, callId, target); }
    void ended(int callId, int reason) const { tell(endReason, callId, reason); }
    void named(int callId, const char* name) const { tell(callerName, callId, name); }

private:
    template <typename Callback, typename... Args>
    static void tell(const std::atomic<Callback>& slot, Args... args) noexcept
    {
        if (auto callback = slot.load()) {
            try {
                callback(args...);
            } catch (...) {
            }
        }
    }
};
