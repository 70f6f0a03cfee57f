/*
 * Tests that a TerminationWatcher turns raised signals into terminationRequested emissions, each
 * carrying its signal number in the order raised. A second watcher on a signal already watched
 * stays inactive, and the earlier handler is back once both watchers are gone.
 */
#include "app/TerminationWatcher.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestTerminationWatcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsArriveInTheEventLoop()
    {
        TerminationWatcher watcher;
        QVERIFY(watcher.isActive());
        QSignalSpy spy(&watcher, &TerminationWatcher::terminationRequested);
        ::raise(SIGTERM);
        // spy.wait runs the event loop for up to five seconds; the signal's first argument is the
        // signal number.
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);

        ::raise(SIGHUP);
        ::raise(SIGINT);
        // Both signals are raised before the loop runs again, and a count of three shows neither
        // was lost.
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 3, 5000);
        QCOMPARE(spy.at(1).at(0).toInt(), SIGHUP);
        QCOMPARE(spy.at(2).at(0).toInt(), SIGINT);
    }

    void onlyOneWatcherAtATimeAndHandlersComeBack()
    {
        struct sigaction before = {};
        ::sigaction(SIGUSR1, nullptr, &before);
        {
            TerminationWatcher first({SIGUSR1});
            TerminationWatcher second({SIGUSR1});
            QVERIFY(first.isActive());
            QVERIFY(!second.isActive());
            QSignalSpy spy(&first, &TerminationWatcher::terminationRequested);
            ::raise(SIGUSR1);
            QVERIFY(spy.wait(5000));
        }
        struct sigaction after = {};
        ::sigaction(SIGUSR1, nullptr, &after);
        // The handler read before the watchers existed is in place again after both are destroyed.
        QVERIFY(after.sa_handler == before.sa_handler);

        TerminationWatcher again({SIGUSR2});
        QVERIFY(again.isActive());
    }
};

QTEST_GUILESS_MAIN(TestTerminationWatcher)
#include "tst_terminationwatcher.moc"
