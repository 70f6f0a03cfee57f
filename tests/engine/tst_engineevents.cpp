#include "FakeEngine.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <array>
#include <thread>
#include <vector>

namespace {

// Records what arrives, on which thread, and whether a handler was entered while another ran.
class RecordingSink : public EngineEventSink
{
public:
    QList<EngineEvent> events;
    bool wrongThread = false;
    bool reentered = false;
    std::function<void(const EngineEvent&)> during;

    void handleEngineEvent(const EngineEvent& event) override
    {
        if (QThread::currentThread() != qApp->thread())
            wrongThread = true;
        if (m_inside)
            reentered = true;
        m_inside = true;
        events << event;
        if (during)
            during(event);
        m_inside = false;
    }

private:
    bool m_inside = false;
};

class RecordingRegistration : public RegistrationStateSink
{
public:
    std::atomic<int> status{0};
    std::atomic<bool> onOtherThread{false};
    void onRegistrationState(int sipStatus) override
    {
        onOtherThread = QThread::currentThread() != qApp->thread();
        status = sipStatus;
    }
};

// An engine whose call callbacks reach a recording sink through the real routing.
struct CallEventRig
{
    FakeEngine engine;
    EngineEventQueue queue;
    RecordingSink sink;
    EngineCallbacks::QueueAttachment attached{queue};

    CallEventRig()
    {
        engine.load();
        queue.setSink(&sink);
        EngineCallbacks::installCallCallbacks(engine);
    }
};

} // namespace

class TestEngineEvents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbacksFromAnotherThreadArriveInOrderOnTheWindowThread()
    {
        CallEventRig rig;
        FakeEngine& engine = rig.engine;
        RecordingSink& sink = rig.sink;
        // What follows the calls hears of them once they were handled.
        qsizetype handledAtSignal = -1;
        QObject::connect(&rig.queue, &EngineEventQueue::delivered,
                         [&] { handledAtSignal = sink.events.size(); });

        std::thread engineThread([&] {
            QVERIFY(engine.fireCallIncoming(9, "sip:200@example.net"));
            for (int state = 1; state <= 6; ++state)
                QVERIFY(engine.fireCallState(1, state));
            QVERIFY(engine.fireDtmfDigit(1, 5));
            QVERIFY(engine.fireCallHoldConfirm(1));
        });
        engineThread.join();
        QVERIFY(sink.events.isEmpty()); // nothing is handled on the engine's thread
        QTRY_COMPARE(sink.events.size(), 7);
        QCOMPARE(sink.events.first(), EngineEvent::callIncoming(9, QStringLiteral("sip:200@example.net")));
        for (int state = 1; state <= 6; ++state)
            QCOMPARE(sink.events.at(state), EngineEvent::callState(1, state));
        QVERIFY(!sink.wrongThread);
        QTRY_COMPARE(handledAtSignal, 7);
    }

    void eventFiredWhileAHandlerRunsWaitsForIt()
    {
        CallEventRig rig;
        FakeEngine& engine = rig.engine;
        RecordingSink& sink = rig.sink;

        // The first handler fires another event and then spins a nested event loop, as a message box
        // would; the second event must wait until the first handler has returned.
        sink.during = [&](const EngineEvent& event) {
            if (event.state != 1)
                return;
            std::thread([&] { engine.fireCallState(1, QUARN_CALL_RINGING); }).join();
            QEventLoop nested;
            QTimer::singleShot(50, &nested, &QEventLoop::quit);
            nested.exec();
            QCOMPARE(sink.events.size(), 1);
        };
        engine.fireCallState(1, QUARN_CALL_CALLING);
        QTRY_COMPARE(sink.events.size(), 2);
        QCOMPARE(sink.events.at(1), EngineEvent::callState(1, QUARN_CALL_RINGING));
        QVERIFY(!sink.reentered);
    }

    void pauseHoldsEventsUntilItEnds()
    {
        EngineEventQueue queue;
        RecordingSink sink;
        queue.setSink(&sink);
        {
            EngineEventQueue::Pause pause(queue);
            queue.post(EngineEvent::callState(4, QUARN_CALL_CONNECTED));
            QTest::qWait(50);
            QVERIFY(sink.events.isEmpty());
        }
        QTRY_COMPARE(sink.events.size(), 1);
    }

    void detachedTargetsAreNeverReached()
    {
        FakeEngine engine;
        engine.load();
        EngineCallbacks::installRegistrationCallback(engine);
        EngineCallbacks::installCallCallbacks(engine);
        {
            RecordingRegistration registration;
            EngineCallbacks::RegistrationAttachment attached(registration);
            std::thread([&] { engine.fireRegState(200); }).join();
            QCOMPARE(registration.status.load(), 200);
            QVERIFY(registration.onOtherThread.load());
        }
        {
            auto queue = std::make_unique<EngineEventQueue>();
            EngineCallbacks::QueueAttachment attached(*queue);
        }
        // Both targets are gone; the callbacks still answer 1 and touch nothing.
        QVERIFY(engine.fireRegState(401));
        QVERIFY(engine.fireCallState(1, QUARN_CALL_CALLING));
        QVERIFY(engine.fireCallIncoming(2, QByteArray()));
    }

    // Several engine threads fire 10,000 call events while the window thread handles them, and in
    // one run also detaches the queue and attaches it again. Each thread's events arrive in the
    // order it fired them; with the queue attached throughout, all of them arrive. The ThreadSanitizer
    // pass of scripts/test runs this.
    void manyEventsFromSeveralThreads_data()
    {
        QTest::addColumn<bool>("detachWhileFiring");
        QTest::newRow("attached throughout") << false;
        QTest::newRow("detached and attached again") << true;
    }

    void manyEventsFromSeveralThreads()
    {
        QFETCH(bool, detachWhileFiring);
        constexpr int threadCount = 4;
        constexpr int perThread = 2500;
        FakeEngine engine;
        engine.load();
        EngineCallbacks::installCallCallbacks(engine);
        EngineEventQueue queue;
        RecordingSink sink;
        queue.setSink(&sink);
        auto attached = std::make_unique<EngineCallbacks::QueueAttachment>(queue);

        // The call id carries the firing thread and the event's place in its sequence.
        std::atomic<int> finished{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&engine, &finished, t] {
                for (int i = 0; i < perThread; ++i)
                    engine.fireCallState(t * perThread + i, 1 + i % 6);
                ++finished;
            });
        }
        QElapsedTimer clock;
        clock.start();
        int toggles = 0;
        while ((finished < threadCount || sink.events.size() < threadCount * perThread) &&
               clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (detachWhileFiring && finished < threadCount) {
                attached.reset();
                attached = std::make_unique<EngineCallbacks::QueueAttachment>(queue);
                ++toggles;
            }
            if (detachWhileFiring && finished == threadCount) {
                QCoreApplication::processEvents(); // what was queued before the end
                break;
            }
        }
        for (std::thread& thread : threads)
            thread.join();
        attached.reset();
        QCoreApplication::processEvents();

        std::array<int, threadCount> last;
        last.fill(-1);
        for (const EngineEvent& event : sink.events) {
            const int thread = event.callId / perThread;
            const int place = event.callId % perThread;
            QVERIFY(thread >= 0 && thread < threadCount);
            QVERIFY2(place > last[size_t(thread)], "a thread's events arrive in the order it fired them");
            QCOMPARE(event.state, 1 + place % 6);
            last[size_t(thread)] = place;
        }
        if (!detachWhileFiring)
            QCOMPARE(sink.events.size(), threadCount * perThread);
        QVERIFY(!sink.wrongThread);
        QVERIFY(!sink.reentered);
    }

    void registrationCallbacksRaceDetachSafely()
    {
        FakeEngine engine;
        engine.load();
        EngineCallbacks::installRegistrationCallback(engine);
        std::atomic<bool> stop{false};
        std::thread engineThread([&] {
            while (!stop)
                engine.fireRegState(200);
        });
        for (int i = 0; i < 200; ++i) {
            auto registration = std::make_unique<RecordingRegistration>();
            EngineCallbacks::RegistrationAttachment attached(*registration);
        }
        stop = true;
        engineThread.join();
    }
};

QTEST_GUILESS_MAIN(TestEngineEvents)
#include "tst_engineevents.moc"
