/*
 * Runs one QBasicTimer per id and maps each timer event back to its id for the tick callback.
 */
#include "phone/PhoneTimerSet.h"

#include <QTimerEvent>

PhoneTimerSet::PhoneTimerSet(Tick tick, QObject* parent) : QObject(parent), m_tick(std::move(tick)) {}

void PhoneTimerSet::start(int id, int milliseconds)
{
    // operator[] creates the entry on first use; starting a running QBasicTimer restarts it with
    // the new period.
    m_timers[id].start(milliseconds, this);
}

void PhoneTimerSet::stop(int id)
{
    // An id never started is ignored.
    auto found = m_timers.find(id);
    if (found != m_timers.end())
        found->second.stop();
}

bool PhoneTimerSet::isRunning(int id) const
{
    auto found = m_timers.find(id);
    return found != m_timers.end() && found->second.isActive();
}

void PhoneTimerSet::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, timer] : m_timers) {
        if (timer.timerId() == event->timerId()) {
            // The handler may start or stop timers: nothing of the map is used after the call.
            const int tickId = id;
            if (m_tick)
                m_tick(tickId);
            return;
        }
    }
    // An event from a timer not in the map goes to QObject.
    QObject::timerEvent(event);
}
