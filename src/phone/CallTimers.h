#pragma once

#include <QString>

class CallOperations;
class PhoneContext;

// What the phone window's timers do to the calls: the connectivity check (id 1), the window flash
// of an offered call (3002) and the call-duration ticks (4000 + line).
class CallTimers
{
public:
    CallTimers(PhoneContext& context, CallOperations& calls) : m_context(context), m_calls(calls) {}

    void onTimer(int id);

    // "hh:mm:ss", two digits at least each.
    static QString formatDuration(int seconds);

private:
    void connectivityCheck();
    void durationTick(int line);
    // The words for a failed call have shown long enough: the ready text comes back.
    void endReasonShown();

    PhoneContext& m_context;
    CallOperations& m_calls;
};
