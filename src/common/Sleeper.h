#pragma once

// The phone's fixed waits (300, 600, 1500, 2000 and 3000 ms) block the window thread on purpose:
// they poll flags that the engine thread sets. Tests replace the wait with one that returns at once.
class Sleeper
{
public:
    virtual ~Sleeper() = default;
    virtual void sleep(int milliseconds) = 0;
};

// Blocks the calling thread for real.
class ThreadSleeper : public Sleeper
{
public:
    void sleep(int milliseconds) override;
};
