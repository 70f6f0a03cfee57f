// The phone window's timers on a real event loop, driving the call model's duration text.
#include "PhoneRig.h"
#include "phone/PhoneTimerSet.h"

#include <QTest>

class PhoneTimerSetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticksByIdUntilStopped();
    void drivesDurationOfConnectedCall();
};

// Two timers tick every 5 ms, each reporting its own id. Stopping one leaves the other running,
// and stopping an id that was never started changes nothing.
void PhoneTimerSetTest::ticksByIdUntilStopped()
{
    QList<int> ticks;
    PhoneTimerSet timers([&](int id) { ticks << id; });
    timers.start(PhoneTimers::kFlash, 5);
    timers.start(PhoneTimers::durationId(5), 5);
    // Polls with QTRY's default timeout until each id has ticked at least twice.
    QTRY_VERIFY(ticks.count(PhoneTimers::kFlash) >= 2 && ticks.count(PhoneTimers::durationId(5)) >= 2);
    QVERIFY(std::all_of(ticks.begin(), ticks.end(), [](int id) {
        return id == PhoneTimers::kFlash || id == PhoneTimers::durationId(5);
    }));

    timers.stop(PhoneTimers::kFlash);
    timers.stop(42); // never started
    QVERIFY(!timers.isRunning(PhoneTimers::kFlash));
    QVERIFY(timers.isRunning(PhoneTimers::durationId(5)));
    ticks.clear();
    // 40 ms is eight periods of the remaining 5 ms timer, so it must tick at least once in that
    // time while the flash timer must not.
    QTest::qWait(40);
    QVERIFY(!ticks.contains(PhoneTimers::kFlash));
    QVERIFY(ticks.contains(PhoneTimers::durationId(5)));
}

// The model stops its own timer from inside a tick when connectivity is lost mid-call.
void PhoneTimerSetTest::drivesDurationOfConnectedCall()
{
    PhoneSides sides;
    FakeEngine engine;
    engine.load();
    CallModel* modelPointer = nullptr;
    // The callback reaches the model through modelPointer because the model is built after the
    // timer set it uses; the pointer is assigned before any timer starts.
    PhoneTimerSet timers([&](int id) { modelPointer->timers().onTimer(id); });
    CallModel model{sides.servicesFor(engine)};
    model.attachView(CallModelView{.view = sides.view, .timers = timers, .balance = sides.balance});
    modelPointer = &model;
    PhoneSides::registered(model, 7, QStringLiteral("10.0.0.1"));

    sides.view.setLabelText(PhoneLabel::Number, QStringLiteral("123"));
    model.calls().call();
    model.events().onCallState(100, QUARN_CALL_CALLING);
    model.events().onCallState(100, QUARN_CALL_CONNECTED);
    QVERIFY(timers.isRunning(PhoneTimers::durationId(0)));
    QTRY_COMPARE_WITH_TIMEOUT(sides.view.label(PhoneLabel::CallTimer), QStringLiteral("00:00:00"), 5000);

    sides.connection.connected = false;
    // Once the connection is marked down, a connectivity tick lets the model see the loss; it then
    // stops the duration timer and releases the call through the engine exactly once.
    timers.start(PhoneTimers::kConnectivity, 10);
    QTRY_VERIFY(!model.session().internetUp);
    QVERIFY(!timers.isRunning(PhoneTimers::durationId(0)));
    QCOMPARE(engine.callsNamed(QStringLiteral("dll_releaseCall")).size(), 1);
}

QTEST_GUILESS_MAIN(PhoneTimerSetTest)
#include "tst_phonetimerset.moc"
