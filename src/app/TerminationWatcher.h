#pragma once

#include <QList>
#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns termination signals (SIGTERM from the session manager or `kill`, SIGHUP when the session or
// terminal goes away, SIGINT from Ctrl+C) into a Qt signal on the thread that made the watcher, so
// that the program can save its contacts and call log and end normally. The C handler only writes
// the signal number to a pipe; everything else runs in the event loop.
//
// One watcher at a time: a second one stays inactive. The previous handlers come back when the
// active watcher is destroyed.
class TerminationWatcher : public QObject
{
    Q_OBJECT

public:
    explicit TerminationWatcher(const QList<int>& signalNumbers = {SIGTERM, SIGHUP, SIGINT},
                                QObject* parent = nullptr);
    ~TerminationWatcher() override;

    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Emitted once per signal received, in the event loop.
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    QList<int> m_signals;
    QList<struct sigaction> m_previous;
    QSocketNotifier* m_notifier = nullptr;
};
