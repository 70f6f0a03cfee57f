// The incoming-call notifier's view of the phone on a call model: what it reads of the active line
// and which of its actions reach the call operations.
#include "PhoneRig.h"
#include "app/IncomingCallPhone.h"
#include "contacts/ContactBook.h"

#include <QTest>

namespace {

// Adds a contact book, a window-away flag and a bring-forward counter to PhoneRig. The phone is
// built with lambdas that read them, so a test can flip away or count calls to bringForward.
struct NotifierRig : PhoneRig
{
    ContactBook contactBook{prompter};
    bool away = true;
    int broughtForward = 0;
    // Declared after the members its lambdas capture through this. Members are initialised in
    // declaration order, so those members exist before phone is built.
    IncomingCallNotifier::Phone phone = incomingCallPhone(
        model, contactBook, [this] { return away; }, [this] { ++broughtForward; });

    // The number of calls the engine has recorded. It grows only when an action reaches the
    // engine.
    int engineCalls() const { return int(engine.callNames().size()); }
};

} // namespace

class IncomingCallPhoneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offeredCallIsTheActiveLines();
    void actionsReachOnlyTheActiveLinesCall_data();
    void actionsReachOnlyTheActiveLinesCall();
    void connectedOnlyForTheActiveLinesCall();
    void namesAndWindowComeThrough();
};

void IncomingCallPhoneTest::offeredCallIsTheActiveLines()
{
    NotifierRig rig;
    // With no offered call, the id is -1.
    QCOMPARE(rig.phone.offeredCall().callId, -1);
    rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    const IncomingCallNotifier::Offer offer = rig.phone.offeredCall();
    QCOMPARE(offer.callId, 300);
    // The caller is the user part of the SIP address, "555", without the host.
    QCOMPARE(offer.caller, QStringLiteral("555"));
}

void IncomingCallPhoneTest::actionsReachOnlyTheActiveLinesCall_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("callId");
    QTest::addColumn<bool>("reaches");

    QTest::newRow("answer") << "answer" << 300 << true;
    // Any id other than the active line's 300 reaches nothing.
    QTest::newRow("answer another call") << "answer" << 301 << false;
    QTest::newRow("decline") << "decline" << 300 << true;
    QTest::newRow("decline another call") << "decline" << 301 << false;
}

void IncomingCallPhoneTest::actionsReachOnlyTheActiveLinesCall()
{
    QFETCH(QString, action);
    QFETCH(int, callId);
    QFETCH(bool, reaches);

    NotifierRig rig;
    rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    const int before = rig.engineCalls();
    if (action == QLatin1String("answer"))
        rig.phone.answer(callId);
    else
        rig.phone.decline(callId);
    // Only whether the engine's call list grew is compared, not which call was made.
    QCOMPARE(rig.engineCalls() > before, reaches);
}

void IncomingCallPhoneTest::connectedOnlyForTheActiveLinesCall()
{
    NotifierRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("100"));
    QVERIFY(rig.phone.connected(id));
    // The next id is not the active line's call, so it does not count as connected.
    QVERIFY(!rig.phone.connected(id + 1));
    // Hang Up ends the connected call.
    rig.phone.decline(id);
    // Declining a connected call ends it, and the engine's last call is dll_releaseCall.
    QCOMPARE(rig.engine.callNames().last(), QStringLiteral("dll_releaseCall"));
}

void IncomingCallPhoneTest::namesAndWindowComeThrough()
{
    NotifierRig rig;
    ContactRecord ann;
    ann.name = QStringLiteral("Ann");
    ann.phone = QStringLiteral("555");
    rig.contactBook.contacts().add(ann);
    QCOMPARE(rig.phone.contactName(QStringLiteral("555")), std::optional<QString>(QStringLiteral("Ann")));
    // A number with no matching contact gives nullopt rather than an empty name.
    QCOMPARE(rig.phone.contactName(QStringLiteral("556")), std::nullopt);
    QVERIFY(rig.phone.windowAway());
    rig.away = false;
    QVERIFY(!rig.phone.windowAway());
    rig.phone.bringForward();
    QCOMPARE(rig.broughtForward, 1);
}

QTEST_GUILESS_MAIN(IncomingCallPhoneTest)
#include "tst_incomingcallphone.moc"
