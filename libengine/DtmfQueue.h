#pragma once

#include "CallTable.h"

#include <chrono>
#include <deque>
#include <map>
#include <string>

// The digits the phone dials on calls, and their sending: each call's digits go out one after the
// other, each in its own time on the wire, and only while the call's media runs.
class DtmfQueue
{
public:
    explicit DtmfQueue(CallTable& calls) : m_calls(calls) {}

    void add(int callId, const std::string& digits);
    // Sends each call's next digit when its moment came; forgets the digits of calls that ended.
    void turn();
    // A digit can go as soon as its moment comes (the worker turns fast meanwhile); digits of a call
    // whose media does not run wait for a state change, not for a moment.
    bool waiting() const;
    void clear() { m_digits.clear(); }

private:
    struct Digits
    {
        std::deque<char> waiting; // digits waiting for the one on the wire to end
        std::chrono::steady_clock::time_point next;
    };

    CallTable& m_calls;
    std::map<int, Digits> m_digits;
};
