#include "HeapTrim.h"

#include <malloc.h>

using namespace std::chrono_literals;

namespace {

// The SIP stack's longest transaction timer (64 x T1), and a second for the timers' own turn.
constexpr auto TransactionsEnded = 33s;

} // namespace

void HeapTrim::turn(bool callsUp)
{
    const auto now = std::chrono::steady_clock::now();
    if (callsUp) {
        m_pending = true;
        m_due = now + TransactionsEnded;
        return;
    }
    if (m_pending && now >= m_due) {
        m_pending = false;
        malloc_trim(0);
    }
}
