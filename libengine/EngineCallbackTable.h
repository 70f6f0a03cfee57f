#pragma once

#include "engine/QuarnEngine.h"

#include <atomic>

// The callbacks the phone handed over. They outlive any one start of the engine: the phone may hand
// them over before dll_init and keeps them across a shutdown and a new start.
struct EngineCallbackTable
{
    std::atomic<QuarnRegStateCallback> regState{nullptr};
    std::atomic<QuarnCallStateCallback> callState{nullptr};
    std::atomic<QuarnCallIncomingCallback> callIncoming{nullptr};
    std::atomic<QuarnDtmfDigitCallback> dtmfDigit{nullptr};
    std::atomic<QuarnCallHoldConfirmCallback> holdConfirm{nullptr};

    void registration(int status) const
    {
        if (auto callback = regState.load())
            callback(0, status);
    }
};
