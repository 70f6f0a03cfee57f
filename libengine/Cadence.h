#pragma once

#include <chrono>

// How long the worker sleeps between turns of liblinphone. When the worker sleeps on the SIP
// sockets, a SIP message wakes it at once: the turns then serve liblinphone's timers only, at a
// call's pace while signalling is under way, ten times a second while calls simply run (the media
// has threads of its own; a turn only hands on what they report, such as a received digit) and
// once a second when registered and idle. Without the
// sockets (none found) the worker turns quickly while something is under way (a call being set up
// or re-negotiated, an action waiting, a registration), at a call's pace while calls simply run,
// and slowly only when idle. Right after a command it turns quickly for a while either way.
class Cadence
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Activity
    {
        Idle,   // registered (or given up) and no call
        InCall, // calls exist, all of them established or held
        Busy,   // signalling under way: set-up, re-INVITE, waiting actions, registration
    };

    static constexpr Clock::duration FastTurn = std::chrono::milliseconds(2);
    static constexpr Clock::duration CallTurn = std::chrono::milliseconds(20);
    static constexpr Clock::duration CallTurnOnSockets = std::chrono::milliseconds(100);
    static constexpr Clock::duration IdleTurn = std::chrono::milliseconds(200);
    static constexpr Clock::duration IdleTurnOnSockets = std::chrono::seconds(1);
    // How long the turns stay fast after a command: its answer usually comes within it.
    static constexpr Clock::duration AfterCommand = std::chrono::milliseconds(300);

    // A command arrived: turn fast for a while.
    void hurry(Clock::time_point now) { m_fastUntil = now + AfterCommand; }
    // Whether a SIP message wakes the worker by itself.
    void sleepOnSockets(bool watched) { m_socketsWatched = watched; }
    Clock::duration wait(Clock::time_point now, Activity activity) const;

private:
    Clock::time_point m_fastUntil{};
    bool m_socketsWatched = false;
};
