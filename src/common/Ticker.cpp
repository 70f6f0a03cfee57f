/*
 * The Qt timer and the current tick share one heap object, so the timeout lambda holds a pointer
 * that stays valid as long as the ticker.
 */
#include "common/Ticker.h"

#include <QTimer>

struct TimerTicker::Timer
{
    QTimer timer;
    std::function<void()> tick;
};

TimerTicker::TimerTicker() : m_timer(std::make_unique<Timer>())
{
    QObject::connect(&m_timer->timer, &QTimer::timeout, [timer = m_timer.get()] {
        // Held by value: the tick may stop or restart the ticker.
        const std::function<void()> tick = timer->tick;
        if (tick)
            tick();
    });
}

TimerTicker::~TimerTicker() = default;

void TimerTicker::start(int milliseconds, std::function<void()> tick)
{
    m_timer->tick = std::move(tick);
    m_timer->timer.start(milliseconds);
}

void TimerTicker::stop()
{
    m_timer->timer.stop();
    // With the tick cleared, a timeout that still reaches the lambda calls nothing.
    m_timer->tick = nullptr;
}
