// Engine callbacks fired from another thread reach the call model through the event queue: on the
// window thread, in arrival order, and never while a handler's message box is open.
#include "PhoneRig.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"

#include <QTest>

#include <thread>

class EngineThreadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbacksFromEngineThreadAreHandledOnWindowThread();
    void eventsWaitWhileHandlerBoxIsOpen();
    void detachedModelGetsNothing();
};

namespace {
// Wires a rig the way the phone window does.
struct Wired
{
    PhoneRig rig;
    EngineEventQueue queue;
    EngineCallbacks::QueueAttachment attachment{queue};

    Wired()
    {
        EngineCallbacks::installCallCallbacks(rig.engine);
        rig.model.attachTo(queue);
    }

    void fromEngineThread(const std::function<void(FakeEngine&)>& fire)
    {
        std::thread engineThread([&] { fire(rig.engine); });
        engineThread.join();
    }
};
} // namespace

void EngineThreadsTest::callbacksFromEngineThreadAreHandledOnWindowThread()
{
    Wired wired;
    PhoneRig& rig = wired.rig;
    wired.fromEngineThread([](FakeEngine& engine) {
        QVERIFY(engine.fireCallIncoming(300, QByteArrayLiteral("sip:555@10.0.0.1")));
        QVERIFY(engine.fireCallState(300, QUARN_CALL_CONNECTED));
        QVERIFY(engine.fireDtmfDigit(300, 5));
        QVERIFY(engine.fireCallHoldConfirm(300));
        QVERIFY(engine.fireCallState(300, QUARN_CALL_ENDED));
    });
    QCOMPARE(rig.line(0).callId, -1); // nothing handled on the engine's thread

    QTRY_COMPARE(rig.recentCalls.logged.size(), 1);
    const LineRecord& logged = rig.recentCalls.logged.first();
    QVERIFY(logged.connected()); // 5 was handled before 6
    QCOMPARE(logged.direction, 'I');
    QCOMPARE(logged.callerNumber, QStringLiteral("555"));
    QCOMPARE(rig.view.labelThreads, std::set<QThread*>{QThread::currentThread()});
    QCOMPARE(rig.line(0).callId, -1);
    QVERIFY(rig.engine.callsNamed(QStringLiteral("dll_dialDtmf")).isEmpty());
}

void EngineThreadsTest::eventsWaitWhileHandlerBoxIsOpen()
{
    Wired wired;
    PhoneRig& rig = wired.rig;
    rig.model.features().toggleAutoAnswer();
    rig.microphone.available = false; // auto answer opens the microphone box inside the handler

    bool connectedWhileOpen = false;
    rig.prompter.whileOpen = [&] {
        wired.fromEngineThread([](FakeEngine& engine) {
            engine.fireCallState(300, QUARN_CALL_CONNECTED);
            engine.fireCallState(300, QUARN_CALL_ENDED);
        });
        QTest::qWait(50); // the box's own event loop
        connectedWhileOpen = rig.line(0).connected() || !rig.recentCalls.logged.isEmpty();
    };
    wired.fromEngineThread(
        [](FakeEngine& engine) { engine.fireCallIncoming(300, QByteArrayLiteral("sip:555@h")); });

    QTRY_COMPARE(rig.recentCalls.logged.size(), 1);
    QVERIFY(!connectedWhileOpen);
    QCOMPARE(rig.prompter.shown,
             QStringList{QStringLiteral("Call cannot be processed \nPlease connect a Microphone")});
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_answerCall")), QStringList{QStringLiteral("300,200")});
    QVERIFY(rig.recentCalls.logged.first().connected());
}

void EngineThreadsTest::detachedModelGetsNothing()
{
    EngineEventQueue queue;
    EngineCallbacks::QueueAttachment attachment{queue};
    FakeEngine engine;
    engine.load();
    EngineCallbacks::installCallCallbacks(engine);
    {
        PhoneRig rig;
        rig.model.attachTo(queue);
    } // the model is gone: its queue no longer points at it
    QCOMPARE(queue.sink(), nullptr);
    std::thread engineThread([&] { engine.fireCallState(1, QUARN_CALL_CALLING); });
    engineThread.join();
    QTest::qWait(20); // delivered to no one, without a crash
}

QTEST_GUILESS_MAIN(EngineThreadsTest)
#include "tst_enginethreads.moc"
