#pragma once

#include "engine/EngineCallbacks.h"

#include <QObject>

#include <atomic>

// Keeps the last registration status the engine reported. The engine's thread writes it; the window
// thread polls it in its waits and hears of every change through a queued signal.
class RegistrationMonitor : public QObject, public RegistrationStateSink
{
    Q_OBJECT

public:
    void onRegistrationState(int sipStatus) override;

    int lastStatus() const { return m_lastStatus; }
    bool registered() const { return m_lastStatus == 200; }
    void reset() { m_lastStatus = 0; }

Q_SIGNALS:
    void statusChanged(int sipStatus);

private:
    std::atomic<int> m_lastStatus{0};
};
