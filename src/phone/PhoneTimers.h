#pragma once

// The phone window's timers, known by fixed ids. Starting a running id restarts it; the window
// hands every tick to the call model's timer handling with the same id.
class PhoneTimers
{
public:
    static constexpr int kConnectivity = 1;    // 1000 ms
    static constexpr int kFlash = 3002;        // 500 ms, while a call is offered
    static constexpr int kEndReason = 3003;    // 2000 ms once, while the words for a failed call show
    static constexpr int kDurationBase = 4000; // + line index, 1000 ms while the line's call is connected

    static constexpr int durationId(int line) { return kDurationBase + line; }

    virtual ~PhoneTimers() = default;
    virtual void start(int id, int milliseconds) = 0;
    virtual void stop(int id) = 0;
};
