#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QTimer>

#include <functional>

// While a call is connected the system must neither sleep nor blank the screen: the phone holds a
// logind inhibitor lock ("sleep:idle", mode "block") and lets it go when the last call ends or the
// phone exits. logind keeps the lock for as long as the phone holds the file descriptor it returned;
// closing it is the release. Without logind (no system bus, a container) the phone works as before.
class CallInhibitor : public QObject
{
    Q_OBJECT
public:
    // `bus` is where logind answers: the system bus, or a test's own.
    CallInhibitor(QDBusConnection bus, std::function<bool()> callConnected, QObject* parent = nullptr);
    ~CallInhibitor() override;

    // Brings the lock in line with the calls; runs on its own every half second while a call is
    // connected, and not at all otherwise.
    // Call after every call event (a call's start is not looked for meanwhile).
    void update();
    // Whether it runs on its own now.
    bool following() const { return m_poll.isActive(); }
    bool holding() const { return m_lock.isValid(); }

private:
    void release();

    QDBusConnection m_bus;
    std::function<bool()> m_callConnected;
    QTimer m_poll;
    QDBusUnixFileDescriptor m_lock;
    bool m_asking = false;
    bool m_refused = false; // logind said no during this call
};
