#pragma once

#include "phone/PhoneTimers.h"

#include <QBasicTimer>
#include <QObject>

#include <functional>
#include <map>

// The phone window's timers on the Qt event loop: one timer per id, each tick handed to `tick` with
// the id, on the thread that owns this object.
class PhoneTimerSet : public QObject, public PhoneTimers
{
    Q_OBJECT

public:
    using Tick = std::function<void(int id)>;

    explicit PhoneTimerSet(Tick tick, QObject* parent = nullptr);

    void start(int id, int milliseconds) override;
    void stop(int id) override;
    bool isRunning(int id) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::map<int, QBasicTimer> m_timers;
    Tick m_tick;
};
