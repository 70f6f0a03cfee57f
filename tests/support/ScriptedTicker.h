#pragma once

#include "common/Ticker.h"

#include <QCoreApplication>
#include <QList>

#include <functional>

// A ticker a test drives. By hand: tick() is one tick. Run at once: start() ticks until the ticking
// is stopped or `limit` ticks have gone by, so that a wait runs to its end inside the call that
// began it; before each tick it calls `during` with the tick's number and then lets the events
// posted meanwhile in, as an event loop does between two ticks.
class ScriptedTicker : public Ticker
{
public:
    bool runAtOnce = false;
    int limit = 100;
    std::function<void(int index)> during;
    QList<int> started; // the interval of each start
    int ticks = 0;      // ticks since the last start

    bool running() const { return bool(m_tick); }

    void start(int milliseconds, std::function<void()> tick) override
    {
        started << milliseconds;
        ticks = 0;
        m_tick = std::move(tick);
        if (!runAtOnce)
            return;
        while (running() && ticks < limit)
            tickAfterEvents();
    }

    void stop() override { m_tick = nullptr; }

    void tick() { next(false); }

private:
    void tickAfterEvents() { next(true); }

    void next(bool eventsFirst)
    {
        if (!m_tick)
            return;
        const int index = ticks++;
        if (during)
            during(index);
        if (eventsFirst)
            QCoreApplication::processEvents();
        // Held by value: the tick may stop the ticker.
        const std::function<void()> tick = m_tick;
        if (tick)
            tick();
    }

    std::function<void()> m_tick;
};
