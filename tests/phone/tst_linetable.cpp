// The line table row by row: each call event in each phase of the line's call, the phase it leads
// to, what else it does and the texts the line then shows.
#include "PhoneRig.h"
#include "phone/LineTransitions.h"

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
};

void LineTableTest::rows_data()
{
    QTest::addColumn<LinePhase>("from");
    QTest::addColumn<QuarnCallState>("event");
    QTest::addColumn<LinePhase>("to");
    QTest::addColumn<LineEffect>("effect");
    QTest::addColumn<QString>("lineText"); // the line's own status text afterwards

    using P = LinePhase;
    using E = LineEffect;
    const auto row = [](P from, QuarnCallState event, P to, E effect, const char* text) {
        QTest::addRow("%s, state %d", qPrintable(toString(from)), int(event)) << from << event << to << effect
                                                                              << QString::fromLatin1(text);
    };
    row(P::Idle, QUARN_CALL_CALLING, P::Dialing, E::Dialing, "Calling...");
    row(P::Dialing, QUARN_CALL_CALLING, P::Dialing, E::Dialing, "Calling...");
    row(P::Idle, QUARN_CALL_INCOMING, P::Offered, E::Offer, "Incoming...");
    row(P::Dialing, QUARN_CALL_RINGING, P::Ringing, E::Progress, "Ringing...");
    row(P::Dialing, QUARN_CALL_ANSWERED, P::Answering, E::Progress, "Answer...");
    row(P::Idle, QUARN_CALL_RINGING, P::Ringing, E::Progress, "Ringing...");
    row(P::Idle, QUARN_CALL_ANSWERED, P::Answering, E::Progress, "Answer...");
    row(P::Ringing, QUARN_CALL_ANSWERED, P::Answering, E::Progress, "Answer...");
    row(P::Offered, QUARN_CALL_ANSWERED, P::OfferAnswering, E::Progress, "Answer...");
    for (P from : {P::Idle, P::Dialing, P::Ringing, P::Answering, P::Offered, P::OfferAnswering, P::Connected})
        row(from, QUARN_CALL_CONNECTED, P::Connected, E::Connect, "Connected...");
    for (P from : {P::Idle, P::Dialing, P::Ringing, P::Answering, P::Offered, P::OfferAnswering, P::Connected})
        row(from, QUARN_CALL_ENDED, P::Idle, E::End, "Ready To Call...");
}

void LineTableTest::rows()
{
    QFETCH(LinePhase, from);
    QFETCH(QuarnCallState, event);
    QFETCH(LinePhase, to);
    QFETCH(LineEffect, effect);
    QFETCH(QString, lineText);

    const LineTransition* row = lineTransition(from, event);
    QVERIFY(row);
    QCOMPARE(toString(row->to), toString(to));
    QCOMPARE(toString(row->effect), toString(effect));
    QCOMPARE(statusText(row->to), lineText);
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
    QVERIFY(!lineTransition(from, event));
}

QTEST_GUILESS_MAIN(LineTableTest)
#include "tst_linetable.moc"
