/*
 * Picks the sleep between turns: the fast period after a command overrides everything, then
 * whether sockets are watched decides the table, then the activity.
 */
#include "Cadence.h"

Cadence::Clock::duration Cadence::wait(Clock::time_point now, Activity activity) const
{
    if (now < m_fastUntil)
        return FastTurn;
    if (m_socketsWatched) {
        switch (activity) {
        case Activity::Idle:
            return IdleTurnOnSockets;
        case Activity::InCall:
            return CallTurnOnSockets;
        case Activity::Busy:
            return CallTurn;
        }
    }
    if (activity == Activity::Busy)
        return FastTurn;
    return activity == Activity::InCall ? CallTurn : IdleTurn;
}
