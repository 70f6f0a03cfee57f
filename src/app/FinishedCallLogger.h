#pragma once

#include "history/FinishedCallLine.h"
#include "phone/RecentCallUpdater.h"

#include <functional>

class RecentCalls;
struct LineRecord;

// Hands each finished call from the phone's line table to the call log.
class FinishedCallLogger : public RecentCallUpdater
{
public:
    explicit FinishedCallLogger(RecentCalls& recentCalls);

    void updaterecentcall(const LineRecord& line) override;
    // Runs for each logged call that was offered and never answered, after it is in the log.
    void setMissedCallHandler(std::function<void(const LineRecord& line)> missed)
    {
        m_missed = std::move(missed);
    }

    // What the call log reads of a line: placed (still dialling), offered (still incoming), answered,
    // connected, the direction and the numbers and duration.
    static FinishedCallLine finishedCallLine(const LineRecord& line);

private:
    RecentCalls& m_recentCalls;
    std::function<void(const LineRecord& line)> m_missed;
};
