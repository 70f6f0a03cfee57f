#pragma once

#include "history/FinishedCallLine.h"
#include "phone/CallServices.h"

class RecentCalls;
struct LineRecord;

// Hands each finished call from the phone's line table to the call log.
class FinishedCallLogger : public RecentCallUpdater
{
public:
    explicit FinishedCallLogger(RecentCalls& recentCalls);

    void updaterecentcall(const LineRecord& line) override;

    // What the call log reads of a line: placed (still dialling), offered (still incoming), answered,
    // connected, the direction and the numbers and duration.
    static FinishedCallLine finishedCallLine(const LineRecord& line);

private:
    RecentCalls& m_recentCalls;
};
