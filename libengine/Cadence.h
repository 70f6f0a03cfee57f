#pragma once

#include <chrono>

// How long the worker sleeps between turns of liblinphone. liblinphone shows no descriptors to wait
// on, so the worker turns quickly while something is under way (a command just came, a call is
// being set up or re-negotiated, an action waits, the account is registering), at a call's pace
// while calls simply run, and slowly only when registered and idle.
class Cadence
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Activity {
        Idle,    // registered (or given up) and no call
        InCall,  // calls exist, all of them established or held
        Busy,    // signalling under way: set-up, re-INVITE, waiting actions, registration
    };

    static constexpr Clock::duration FastTurn = std::chrono::milliseconds(2);
    static constexpr Clock::duration CallTurn = std::chrono::milliseconds(20);
    static constexpr Clock::duration IdleTurn = std::chrono::milliseconds(200);
    // How long the turns stay fast after a command: its answer usually comes within it.
    static constexpr Clock::duration AfterCommand = std::chrono::milliseconds(300);

    // A command arrived: turn fast for a while.
    void hurry(Clock::time_point now) { m_fastUntil = now + AfterCommand; }
    Clock::duration wait(Clock::time_point now, Activity activity) const;

private:
    Clock::time_point m_fastUntil{};
};
