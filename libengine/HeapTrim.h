#pragma once

#include <chrono>

// Gives the heap's free pages back to the system once the last calls' SIP transactions have run
// out. Each call leaves about 40 KB of transaction and dialog state behind for the SIP stack's
// timers (64 x T1 = 32 s); freed then, that memory stays with the allocator, and the process would
// grow by it with every call.
class HeapTrim
{
public:
    // One turn of the worker: `callsUp` while any call exists.
    void turn(bool callsUp);

private:
    bool m_pending = false;
    std::chrono::steady_clock::time_point m_due;
};
