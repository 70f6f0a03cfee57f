/*
 * Converts each finished LineRecord into the call log's FinishedCallLine and adds it to
 * RecentCalls. Afterwards, an offered call that was never answered goes to the missed-call
 * handler.
 */
#include "app/FinishedCallLogger.h"

#include "history/RecentCalls.h"
#include "phone/LineRecord.h"

FinishedCallLogger::FinishedCallLogger(RecentCalls& recentCalls) : m_recentCalls(recentCalls) {}

void FinishedCallLogger::updaterecentcall(const LineRecord& line)
{
    const FinishedCallLine finished = finishedCallLine(line);
    m_recentCalls.updaterecentcall(finished);
    // The handler sees the call only once it is in the log, and only when a handler was set.
    if (finished.incoming && !finished.answered && m_missed)
        m_missed(line);
}

FinishedCallLine FinishedCallLogger::finishedCallLine(const LineRecord& line)
{
    FinishedCallLine finished;
    finished.outgoing = line.dialing();
    finished.incoming = line.incoming();
    finished.answered = line.answering();
    finished.connected = line.connected();
    // A zero direction byte becomes a null QChar, not a character.
    finished.direction = line.direction ? QChar::fromLatin1(line.direction) : QChar();
    finished.dialedNumber = line.dialedNumber;
    finished.callerNumber = line.callerNumber;
    finished.duration = line.durationText;
    return finished;
}
