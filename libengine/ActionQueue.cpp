/*
 * Keeps call actions in the order added and runs those whose call can take them. runReady drops
 * the actions of calls that are gone and holds back those of a settling call until their deadline.
 * Every later action of a held-back call waits behind it.
 */
#include "ActionQueue.h"

#include <algorithm>
#include <vector>

void ActionQueue::add(int callId, std::function<void()> action, Clock::time_point deadline)
{
    m_pending.push_back({callId, std::move(action), deadline});
}

void ActionQueue::runReady(Clock::time_point now, const std::function<CallCondition(int callId)>& condition)
{
    // Taken out first: an action may add to the queue (from inside a callback it causes).
    std::deque<Pending> pending;
    pending.swap(m_pending);
    std::vector<int> waiting;
    std::deque<Pending> remaining;
    for (Pending& entry : pending) {
        const bool behindAnother = std::find(waiting.begin(), waiting.end(), entry.callId) != waiting.end();
        const CallCondition where = behindAnother ? CallCondition::Settling : condition(entry.callId);
        if (where == CallCondition::Gone)
            continue;
        if (behindAnother || (where == CallCondition::Settling && now < entry.deadline)) {
            waiting.push_back(entry.callId);
            remaining.push_back(std::move(entry));
            continue;
        }
        entry.action();
    }
    // Actions added while this pass ran go after the ones still waiting, which keeps the order
    // asked.
    for (Pending& entry : m_pending)
        remaining.push_back(std::move(entry));
    m_pending = std::move(remaining);
}
