#pragma once

struct LineRecord;

// Logs a finished call: given the record of the line whose call ended, before the line is reset.
// It may throw; the call-state handling reports that with a message box.
class RecentCallUpdater
{
public:
    virtual ~RecentCallUpdater() = default;
    virtual void updaterecentcall(const LineRecord& line) = 0;
};
