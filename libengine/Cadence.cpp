#include "Cadence.h"

Cadence::Clock::duration Cadence::wait(Clock::time_point now, Activity activity) const
{
    if (activity == Activity::Busy || now < m_fastUntil)
        return FastTurn;
    return activity == Activity::InCall ? CallTurn : IdleTurn;
}
