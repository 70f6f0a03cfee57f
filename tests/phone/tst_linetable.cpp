// The line table row by row: each call event in each phase of the selected line's call, the phase it
// leads to, what else it does and the texts the line and the status label then show.
#include "PhoneRig.h"
#include "phone/LineTransitions.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(LinePhase)
Q_DECLARE_METATYPE(LineEffect)
Q_DECLARE_METATYPE(QuarnCallState)

class LineTableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data();
    void rows();
    void pairsOutsideTheTableChangeNothing_data();
    void pairsOutsideTheTableChangeNothing();
    void stepsAreLogged();
};

void LineTableTest::rows_data()
{
    QTest::addColumn<LinePhase>("from");
    QTest::addColumn<QuarnCallState>("event");
    QTest::addColumn<LinePhase>("to");
    QTest::addColumn<LineEffect>("effect");
    QTest::addColumn<QString>("lineText"); // the line's own status text afterwards
    QTest::addColumn<QString>("shown");    // the status label afterwards

    using P = LinePhase;
    using E = LineEffect;
    // Each row is named from its start phase and the event's number, so Idle with
    // QUARN_CALL_CALLING gives "Idle, state 1" (the log test below shows CALLING is state 1); no
    // two rows share a name.
    const auto row = [](P from, QuarnCallState event, P to, E effect, const char* text, const char* shown) {
        QTest::addRow("%s, state %d", qPrintable(toString(from)), int(event))
            << from << event << to << effect << QString::fromLatin1(text) << QString::fromLatin1(shown);
    };
    row(P::Idle, QUARN_CALL_CALLING, P::Dialing, E::Dialing, "Calling...", "Calling...");
    row(P::Dialing, QUARN_CALL_CALLING, P::Dialing, E::Dialing, "Calling...", "Calling...");
    row(P::Idle, QUARN_CALL_INCOMING, P::Offered, E::Offer, "Incoming...", "Incoming...");
    row(P::Dialing, QUARN_CALL_RINGING, P::Ringing, E::Progress, "Ringing...", "Ringing...");
    row(P::Dialing, QUARN_CALL_ANSWERED, P::Answering, E::Progress, "Answer...", "Answer...");
    row(P::Idle, QUARN_CALL_RINGING, P::Ringing, E::Progress, "Ringing...", "Ringing...");
    row(P::Idle, QUARN_CALL_ANSWERED, P::Answering, E::Progress, "Answer...", "Answer...");
    row(P::Ringing, QUARN_CALL_ANSWERED, P::Answering, E::Progress, "Answer...", "Answer...");
    row(P::Offered, QUARN_CALL_ANSWERED, P::OfferAnswering, E::Progress, "Answer...", "Answer...");
    // Connected is reached from every listed phase, Connected itself included, so a repeated
    // connect is still a Connect step.
    for (P from :
         {P::Idle, P::Dialing, P::Ringing, P::Answering, P::Offered, P::OfferAnswering, P::Connected})
        row(from, QUARN_CALL_CONNECTED, P::Connected, E::Connect, "Connected...", "Connected...");
    // Ended returns every listed phase to Idle; these are the only rows where the status label,
    // "Ready : alice", differs from the line's own text.
    for (P from :
         {P::Idle, P::Dialing, P::Ringing, P::Answering, P::Offered, P::OfferAnswering, P::Connected})
        row(from, QUARN_CALL_ENDED, P::Idle, E::End, "Ready To Call...", "Ready : alice");
}

void LineTableTest::rows()
{
    QFETCH(LinePhase, from);
    QFETCH(QuarnCallState, event);
    QFETCH(LinePhase, to);
    QFETCH(LineEffect, effect);
    QFETCH(QString, lineText);
    QFETCH(QString, shown);

    // Null means the pair has no row; QVERIFY ends the row there, so row is never read through
    // null.
    const LineTransition* row = lineTransition(from, event);
    QVERIFY(row);
    // Enums are compared through toString so a failure prints phase and effect names instead of
    // numbers.
    QCOMPARE(toString(row->to), toString(to));
    QCOMPARE(toString(row->effect), toString(effect));
    QCOMPARE(statusText(row->to), lineText);

    // The same row on the selected line of a phone window.
    PhoneRig rig;
    LineRecord& line = rig.line(0);
    // Phase and call id are set directly, so each row starts in exactly its from phase; fire(100,
    // …) must reach this line through the matching call id.
    line.phase = from;
    line.callId = 100;
    rig.fire(100, event);
    QCOMPARE(toString(line.phase), toString(to));
    QCOMPARE(line.statusText(), lineText);
    QCOMPARE(rig.status(), shown);
    switch (effect) {
    case LineEffect::Dialing:
        QVERIFY(rig.view.isEnabled(PhoneButton::End));
        break;
    case LineEffect::Offer:
        QVERIFY(rig.timers.isRunning(PhoneTimers::kFlash));
        QCOMPARE(rig.sounds.played.last(), QStringLiteral("loop:ring.wav"));
        break;
    case LineEffect::Progress:
        QVERIFY(!rig.timers.isRunning(PhoneTimers::durationId(0)));
        break;
    case LineEffect::Connect:
        QVERIFY(rig.timers.isRunning(PhoneTimers::durationId(0)));
        QVERIFY(rig.state().balanceRefreshDue);
        break;
    case LineEffect::End:
        QCOMPARE(rig.recentCalls.logged.size(), 1);
        QCOMPARE(line.callId, -1);
        break;
    }
}

// States the engine never sends in this order (it tells each at most once, rising) leave the line be.
void LineTableTest::pairsOutsideTheTableChangeNothing_data()
{
    QTest::addColumn<LinePhase>("from");
    QTest::addColumn<QuarnCallState>("event");
    QTest::newRow("ringing after the answer") << LinePhase::Answering << QUARN_CALL_RINGING;
    QTest::newRow("ringing on an offered call") << LinePhase::Offered << QUARN_CALL_RINGING;
    QTest::newRow("offered while dialing") << LinePhase::Dialing << QUARN_CALL_INCOMING;
    QTest::newRow("answered after the connection") << LinePhase::Connected << QUARN_CALL_ANSWERED;
    QTest::newRow("placed while connected") << LinePhase::Connected << QUARN_CALL_CALLING;
}

void LineTableTest::pairsOutsideTheTableChangeNothing()
{
    QFETCH(LinePhase, from);
    QFETCH(QuarnCallState, event);
    // The table must have no row for the pair before the rig checks that firing it changes
    // nothing.
    QVERIFY(!lineTransition(from, event));

    PhoneRig rig;
    rig.line(0).phase = from;
    rig.line(0).callId = 100;
    // The status is captured before firing, so any change the event makes fails the test, whatever
    // the text.
    const QString status = rig.status();
    rig.fire(100, event);
    QCOMPARE(toString(rig.line(0).phase), toString(from));
    QCOMPARE(rig.status(), status);
}

// Every step of a line shows in the engine's debug category, so a call's course can be read from
// the log.
void LineTableTest::stepsAreLogged()
{
    // Enables the debug category so step messages are emitted; each ignoreMessage below is
    // registered before the fire it expects, and QTest fails if an expected message never arrives.
    QLoggingCategory::setFilterRules(QStringLiteral("quarn.engine.debug=true"));
    PhoneRig rig;
    rig.enterNumber(QStringLiteral("123"));
    // The first real call gets id 100 from the rig and the second call below gets 101.
    rig.model.calls().call();
    QTest::ignoreMessage(QtDebugMsg, "line 1, call 100: Idle on state 1 -> Dialing (Dialing)");
    rig.fire(100, QUARN_CALL_CALLING);
    QTest::ignoreMessage(QtDebugMsg, "line 1, call 100: Dialing on state 5 -> Connected (Connect)");
    rig.fire(100, QUARN_CALL_CONNECTED);
    // A pair outside the table is logged as well, naming the phase the line stays in.
    QTest::ignoreMessage(QtDebugMsg, "line 1, call 100: state 3 left alone in Connected");
    rig.fire(100, QUARN_CALL_RINGING);
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression(QStringLiteral("^line 1, call 100: Connected on state 6 -> Idle")));
    rig.fire(100, QUARN_CALL_ENDED);

    rig.enterNumber(QStringLiteral("456"));
    rig.model.calls().call();
    QTest::ignoreMessage(QtDebugMsg, "line 1, call 101: Idle on state 1 -> Dialing (Dialing)");
    rig.fire(101, QUARN_CALL_CALLING);
    // Losing the connection is a step outside the event table: with connected false, the
    // connectivity timer tick drops the dialing line to Idle and logs a reason instead of a state
    // number.
    QTest::ignoreMessage(QtDebugMsg, "line 1, call 101: Dialing -> Idle (connection lost)");
    rig.connection.connected = false;
    rig.model.timers().onTimer(PhoneTimers::kConnectivity);
    // Empty rules drop the debug rule set above so it does not carry over past this test.
    QLoggingCategory::setFilterRules(QString());
}

QTEST_GUILESS_MAIN(LineTableTest)
#include "tst_linetable.moc"
