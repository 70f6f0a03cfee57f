#pragma once

#include "engine/EngineEvent.h"

#include <QObject>

#include <deque>
#include <mutex>

// Carries call events from the engine's threads to the window thread. Events are handled one at a
// time, in arrival order, and never re-entrantly: while a handler runs (a message box it opened
// included) or a Pause is alive, new events wait in the queue.
class EngineEventQueue : public QObject
{
    Q_OBJECT

public:
    explicit EngineEventQueue(QObject* parent = nullptr);
    ~EngineEventQueue() override;

    // Any thread.
    void post(EngineEvent event);

    // Window thread. The sink is looked up when each event is handled, so detaching it (nullptr)
    // before it is destroyed is enough to never reach a dead object. Events arriving with no sink
    // are dropped.
    void setSink(EngineEventSink* sink);
    EngineEventSink* sink() const { return m_sink; }

    // Handles every queued event now, unless a handler is already running or a Pause holds the queue.
    void deliver();

Q_SIGNALS:
    // Window thread: one or more events were handled by the sink (what follows the calls looks again).
    void delivered();

public:
    // Holds the queue while the window thread waits for something else.
    class Pause
    {
    public:
        explicit Pause(EngineEventQueue& queue);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        EngineEventQueue& m_queue;
    };

private:
    void scheduleDelivery();

    std::mutex m_mutex;
    std::deque<EngineEvent> m_events;
    bool m_deliveryScheduled = false;

    // Window thread only.
    EngineEventSink* m_sink = nullptr;
    bool m_delivering = false;
    int m_pauses = 0;
};
