#include "DtmfQueue.h"

using namespace std::chrono_literals;

namespace {

// How far apart digits go out: a telephone event lasts 100 ms and its end is repeated three times,
// and a digit sent before the previous one ended would replace it on the wire.
constexpr auto DtmfSpacing = 200ms;

} // namespace

void DtmfQueue::add(int callId, const std::string& digits)
{
    if (!m_calls.find(callId) || digits.empty())
        return;
    std::deque<char>& waiting = m_digits[callId].waiting;
    waiting.insert(waiting.end(), digits.begin(), digits.end());
    turn();
}

void DtmfQueue::turn()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto it = m_digits.begin(); it != m_digits.end();) {
        LinphoneCall* call = m_calls.find(it->first);
        Digits& digits = it->second;
        // A call's spacing outlives its queue: a digit typed right after the last one went out
        // must still wait for it to end.
        if (!call || (digits.waiting.empty() && now >= digits.next)) {
            it = m_digits.erase(it);
            continue;
        }
        if (!digits.waiting.empty() && now >= digits.next && CallTable::mediaRuns(call)) {
            linphone_call_send_dtmf(call, digits.waiting.front());
            digits.waiting.pop_front();
            digits.next = now + DtmfSpacing;
        }
        ++it;
    }
}

bool DtmfQueue::waiting() const
{
    for (const auto& [id, digits] : m_digits) {
        LinphoneCall* call = m_calls.find(id);
        if (call && !digits.waiting.empty() && CallTable::mediaRuns(call))
            return true;
    }
    return false;
}
