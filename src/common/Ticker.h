#pragma once

#include <functional>
#include <memory>

// A repeating tick for a wait that must not block the window thread: the window keeps painting and
// answering while the model waits for something, and looks again at each tick. Tests tick by hand.
class Ticker
{
public:
    virtual ~Ticker() = default;
    // Starts (or restarts) ticking every `milliseconds`; each tick calls `tick` on this thread.
    virtual void start(int milliseconds, std::function<void()> tick) = 0;
    // No tick comes after this, also when called from inside a tick.
    virtual void stop() = 0;
};

// Ticks from the event loop of the thread that made it.
class TimerTicker : public Ticker
{
public:
    TimerTicker();
    ~TimerTicker() override;
    void start(int milliseconds, std::function<void()> tick) override;
    void stop() override;

private:
    struct Timer;
    std::unique_ptr<Timer> m_timer;
};
