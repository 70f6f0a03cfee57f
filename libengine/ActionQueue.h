#pragma once

#include <chrono>
#include <deque>
#include <functional>

// The hold, retrieve, transfer and hang-up requests of the calls, run in the order asked. A call
// whose re-INVITE is under way cannot take them yet: its requests wait (at most a while), and a
// later request of the same call waits behind an earlier one. A request that is tried runs once:
// whether liblinphone took it or refused it, it leaves the queue.
class ActionQueue
{
public:
    using Clock = std::chrono::steady_clock;
    enum class CallCondition
    {
        Gone,
        Settling,
        Ready
    };

    void add(int callId, std::function<void()> action, Clock::time_point deadline);
    // Runs what can run now; `condition` says where each request's call stands.
    void runReady(Clock::time_point now, const std::function<CallCondition(int callId)>& condition);
    bool empty() const { return m_pending.empty(); }
    void clear() { m_pending.clear(); }

private:
    struct Pending
    {
        int callId;
        std::function<void()> action;
        Clock::time_point deadline;
    };
    std::deque<Pending> m_pending;
};
