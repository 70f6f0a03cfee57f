/*
 * Carries engine events from any thread to this object's thread. post() adds an event to a deque
 * guarded by m_mutex and queues at most one deliver() call. deliver() then drains the deque one
 * event at a time into the sink. m_delivering and the Pause count are touched only on the window
 * thread, and they stop handlers from nesting. When the last Pause ends outside a running
 * deliver(), it queues delivery again for the events that waited.
 */
#include "engine/EngineEventQueue.h"

#include <QMetaObject>

EngineEventQueue::EngineEventQueue(QObject* parent) : QObject(parent) {}

EngineEventQueue::~EngineEventQueue() = default;

void EngineEventQueue::post(EngineEvent event)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        // Only the post that finds no delivery pending queues one. For example, three posts made
        // before deliver() runs queue a single call, and that call drains all three events.
        wake = !m_deliveryScheduled;
        m_deliveryScheduled = true;
    }
    if (wake)
        QMetaObject::invokeMethod(this, &EngineEventQueue::deliver, Qt::QueuedConnection);
}

void EngineEventQueue::setSink(EngineEventSink* sink)
{
    m_sink = sink;
}

void EngineEventQueue::scheduleDelivery()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_deliveryScheduled || m_events.empty())
            return;
        m_deliveryScheduled = true;
    }
    QMetaObject::invokeMethod(this, &EngineEventQueue::deliver, Qt::QueuedConnection);
}

void EngineEventQueue::deliver()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is cleared before the early return below, so an event posted from now on queues
        // a fresh delivery.
        m_deliveryScheduled = false;
    }
    if (m_delivering || m_pauses > 0)
        return; // the running handler's loop, or the end of the pause, picks the events up
    m_delivering = true;
    bool handled = false;
    for (;;) {
        EngineEvent event;
        {
            std::lock_guard lock(m_mutex);
            if (m_events.empty())
                break;
            event = std::move(m_events.front());
            m_events.pop_front();
        }
        if (m_sink) {
            m_sink->handleEngineEvent(event);
            handled = true;
        }
        if (m_pauses > 0)
            break; // a handler took a pause that outlives it
    }
    m_delivering = false;
    if (handled)
        Q_EMIT delivered();
}

EngineEventQueue::Pause::Pause(EngineEventQueue& queue) : m_queue(queue)
{
    ++m_queue.m_pauses;
}

EngineEventQueue::Pause::~Pause()
{
    // A Pause that ends inside a handler leaves the rest to that handler's loop, which goes on
    // once the count is back at zero.
    if (--m_queue.m_pauses == 0 && !m_queue.m_delivering)
        m_queue.scheduleDelivery();
}
