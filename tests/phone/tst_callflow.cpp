// Calls from start to end through the engine's call events: outgoing, incoming, transfer,
// conference, lost connectivity, and calls on lines 5 and 6.
#include "PhoneRig.h"
#include "phone/CallerName.h"

#include <QTest>

using Events = QList<int>; // pairs of call id and state

// Drives a PhoneRig through whole calls by feeding engine call-state events and user actions into
// its model, then checks line records, labels, buttons, timers, engine requests, sounds, the call
// log and balance queries. Each test builds a fresh rig, so no state crosses tests. The rig hands
// out call ids from 100 upward for the calls it places, and tests fire events with those ids.
// Data-driven tests pair a _data method that fills QTest columns with a body that fetches them,
// and several read Events lists two entries at a time. Timers never run on their own: tests tick
// them by calling onTimer with the timer's id.
class CallFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outgoingProgress_data();
    void outgoingProgress();
    void outgoingEndLogsAndRefreshesBalanceOnce();
    void endWithoutConnectionTakesReducedPath();
    void failedCallSaysWhy_data();
    void failedCallSaysWhy();
    void lostMediaEndsThroughTheNormalPath();
    void durationText_data();
    void durationText();
    void incomingCall_data();
    void incomingCall();
    void incomingRefusedWhileBusy_data();
    void incomingRefusedWhileBusy();
    void callerUserPart_data();
    void callerUserPart();
    void callerDisplayName_data();
    void callerDisplayName();
    void callerNameOfAnotherCallIsNotShown();
    void offeredCallLandsOnSelectedFreeLine();
    void transferLeg_data();
    void transferLeg();
    void transferLegOnLeftLine_data();
    void transferLegOnLeftLine();
    void farEndTransferOfHeldLine_data();
    void farEndTransferOfHeldLine();
    void blindTransfer();
    void conferenceOfLinesTwoAndFour();
    void conferenceBrokenUp();
    void conferenceMemberEnds();
    void endOnConferenceMemberReleasesEachOnce();
    void callOnOtherLineConnectsOnHold();
    void lostConnectivityDuringCall();
    void lineFiveStaysControllable();
    void lineSixCallFoundWhileLineOneSelected();
    void heldCallEndedByFarEndFreesItsLine();
    void offerGivenUpOnOtherLineStopsFlashing();
    void backgroundMemberEndEndsTwoPartyConference();
    void loggingErrorShowsBox();
    void unknownStatesAndCallsChangeNothing();
};

// The columns are the states to fire, the expected status text and four line flags; the flags show
// dialing and ringing stay set through answered and both clear once connected.
void CallFlowTest::outgoingProgress_data()
{
    QTest::addColumn<Events>("states");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("dialing");
    QTest::addColumn<bool>("ringing");
    QTest::addColumn<bool>("answering");
    QTest::addColumn<bool>("connected");

    // Each row's list extends the previous one, so a row replays the whole progression up to its
    // step; the connected row fires calling, ringing, answered and connected in that order.
    const Events created{QUARN_CALL_CALLING};
    const Events ringing = created + Events{QUARN_CALL_RINGING};
    const Events answering = ringing + Events{QUARN_CALL_ANSWERED};
    const Events connected = answering + Events{QUARN_CALL_CONNECTED};
    QTest::newRow("created") << created << "Calling..." << true << false << false << false;
    QTest::newRow("ringing") << ringing << "Ringing..." << true << true << false << false;
    QTest::newRow("answering") << answering << "Answer..." << true << true << true << false;
    // In the connected row answering stays true while dialing and ringing turn false, so the flags
    // are not one exclusive state.
    QTest::newRow("connected") << connected << "Connected..." << false << false << true << true;
}

void CallFlowTest::outgoingProgress()
{
    QFETCH(Events, states);
    PhoneRig rig;
    rig.enterNumber(QStringLiteral("123"));
    rig.model.calls().call();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")),
             QStringList{QStringLiteral("7,sip:123@10.0.0.1")});
    QCOMPARE(rig.line(0).callId, 100);
    QCOMPARE(rig.line(0).dialedNumber, QStringLiteral("123"));
    QVERIFY(!rig.line(0).inUse()); // busy only once the engine reports the call

    // The rig gave this call id 100, so every state in the row is fired for that id.
    for (int s : states)
        rig.fire(100, s);

    QFETCH(QString, status);
    QFETCH(bool, dialing);
    QFETCH(bool, ringing);
    QFETCH(bool, answering);
    QFETCH(bool, connected);
    const LineRecord& line = rig.line(0);
    QCOMPARE(rig.status(), status);
    QCOMPARE(line.statusText(), status);
    QVERIFY(line.inUse());
    QCOMPARE(line.dialing(), dialing);
    QCOMPARE(line.ringing(), ringing);
    QCOMPARE(line.answering(), answering);
    QCOMPARE(line.connected(), connected);
    QVERIFY(rig.view.isEnabled(PhoneButton::End));
    // The duration timer, the due balance refresh and the 'C' direction are compared with the
    // connected column, so all three must be off in the three earlier rows.
    QCOMPARE(rig.timers.isRunning(PhoneTimers::durationId(0)), connected);
    QCOMPARE(rig.state().balanceRefreshDue, connected);
    QCOMPARE(line.direction, connected ? 'C' : char(0));
    QVERIFY(rig.recentCalls.logged.isEmpty());
}

void CallFlowTest::outgoingEndLogsAndRefreshesBalanceOnce()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    for (int tick = 0; tick < 3; ++tick)
        rig.model.timers().onTimer(PhoneTimers::durationId(0));
    QCOMPARE(rig.view.label(PhoneLabel::CallTimer), QStringLiteral("00:00:02"));

    // Ending locally releases the call with the engine, stops the timer and sets localHangup; the
    // line record is checked as freed only after the engine's ended event below.
    rig.model.calls().end();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), QStringList{QString::number(id)});
    QVERIFY(!rig.timers.isRunning(PhoneTimers::durationId(0)));
    QVERIFY(rig.state().localHangup);

    // The ended event shows Disconnected and then the ready text, waits once for 300 in the
    // sleeper, and runs exactly one balance query, which clears the refresh flag set at connect.
    rig.fire(id, QUARN_CALL_ENDED);
    const QStringList statuses = rig.view.history(PhoneLabel::Status);
    QCOMPARE(statuses.mid(statuses.size() - 2), (QStringList{"Disconnected...", "Ready : alice"}));
    QCOMPARE(rig.sleeper.waits, QList<int>{300});
    QCOMPARE(rig.balance.queries, 1);
    QVERIFY(!rig.state().balanceRefreshDue);

    // The logged record keeps the values from before the line was reset: connected, 'C', the
    // number and 00:00:02, although the line's own duration text is cleared.
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    const LineRecord& logged = rig.recentCalls.logged.first();
    QVERIFY(logged.connected());
    QCOMPARE(logged.direction, 'C');
    QCOMPARE(logged.dialedNumber, QStringLiteral("123"));
    QCOMPARE(logged.durationText, QStringLiteral("00:00:02"));

    const LineRecord& line = rig.line(0);
    QCOMPARE(line.callId, -1);
    QVERIFY(!line.inUse() && !line.connected() && !line.dialing());
    QCOMPARE(line.statusText(), QStringLiteral("Ready To Call..."));
    QCOMPARE(line.dialedNumber, QStringLiteral("123")); // kept for redial
    QVERIFY(line.durationText.isEmpty());
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());
    QCOMPARE(rig.view.label(PhoneLabel::CallTimer), QString());
    // The keypad is shown once after this end; in the reduced path of the next test it stays at 0.
    QCOMPARE(rig.view.keypadShown, 1);
    QVERIFY(rig.view.isEnabled(PhoneButton::Call) && rig.view.isEnabled(PhoneButton::End));

    // A call that never connected asks for no second balance query.
    rig.model.calls().redial();
    // Redial reuses the kept number 123 in the same request form, and the new call gets id 101.
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).last(), QStringLiteral("7,sip:123@10.0.0.1"));
    rig.fire(101, QUARN_CALL_CALLING);
    rig.fire(101, QUARN_CALL_ENDED);
    QCOMPARE(rig.balance.queries, 1);
    QCOMPARE(rig.recentCalls.logged.size(), 2);
    // The call that never connected is logged with its dialing flag, so the log tells an
    // unanswered outgoing call apart from a connected one.
    QVERIFY(rig.recentCalls.logged.last().dialing());
}

void CallFlowTest::endWithoutConnectionTakesReducedPath()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    rig.model.session().internetUp = false;
    rig.fire(id, QUARN_CALL_ENDED);
    QCOMPARE(rig.balance.queries, 0);
    QVERIFY(rig.state().balanceRefreshDue); // asked for once the connection is back
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QCOMPARE(rig.line(0).callId, -1);
    QVERIFY(!rig.line(0).inUse());
    QCOMPARE(rig.status(), QStringLiteral("Ready : alice"));
    // keypadShown is 0 here against 1 in the normal path, which marks the reduced path.
    QCOMPARE(rig.view.keypadShown, 0);
}

// Reasons share words in pairs: 486 and 600 both give Busy, 404 and 604 give Number not found,
// while 500 and 0 expect no words at all.
void CallFlowTest::failedCallSaysWhy_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("words"); // empty: an ordinary end
    QTest::newRow("busy here") << 486 << "Busy";
    QTest::newRow("busy everywhere") << 600 << "Busy";
    QTest::newRow("not found") << 404 << "Number not found";
    QTest::newRow("does not exist anywhere") << 604 << "Number not found";
    QTest::newRow("unavailable") << 480 << "Not available";
    QTest::newRow("declined") << 603 << "Call declined";
    QTest::newRow("a status without words") << 500 << "";
    QTest::newRow("no reason") << 0 << "";
}

void CallFlowTest::failedCallSaysWhy()
{
    QFETCH(int, reason);
    QFETCH(QString, words);
    PhoneRig rig;
    rig.enterNumber(QStringLiteral("123"));
    rig.model.calls().call();
    rig.fire(100, QUARN_CALL_CALLING);
    rig.fire(100, QUARN_CALL_RINGING);
    // The end reason arrives as its own engine event before the ended event; after the end the
    // line's endReason is back to 0.
    rig.model.events().handleEngineEvent(EngineEvent::callEndReason(100, reason));
    rig.fire(100, QUARN_CALL_ENDED);

    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QCOMPARE(rig.line(0).callId, -1);
    QCOMPARE(rig.line(0).endReason, 0);
    // With no words the end is ordinary: the ready text shows at once and no end-reason timer is
    // started.
    if (words.isEmpty()) {
        QCOMPARE(rig.status(), QStringLiteral("Ready : alice"));
        QVERIFY(!rig.timers.isRunning(PhoneTimers::kEndReason));
        return;
    }
    // The words and a short tone, with no wait of the window; the ready text two seconds later.
    QCOMPARE(rig.status(), words);
    QCOMPARE(rig.sounds.played.last(), QStringLiteral("once:busy.wav"));
    QCOMPARE(rig.sleeper.waits, QList<int>{});
    QVERIFY(rig.timers.isRunning(PhoneTimers::kEndReason));
    // One tick of the end-reason timer puts the ready text back and stops the timer, so the words
    // show for a single tick.
    rig.model.timers().onTimer(PhoneTimers::kEndReason);
    QCOMPARE(rig.status(), QStringLiteral("Ready : alice"));
    QVERIFY(!rig.timers.isRunning(PhoneTimers::kEndReason));

    // A call placed while the words show keeps its own status.
    rig.model.calls().redial();
    // Call 101 ends with the same reason, which starts the end-reason words again. Call 102 then
    // reaches calling before that timer ticks, and the tick must leave Calling... in place rather
    // than write the ready text over it.
    rig.fire(101, QUARN_CALL_CALLING);
    rig.model.events().handleEngineEvent(EngineEvent::callEndReason(101, reason));
    rig.fire(101, QUARN_CALL_ENDED);
    rig.enterNumber(QStringLiteral("456"));
    rig.model.calls().call();
    rig.fire(102, QUARN_CALL_CALLING);
    rig.model.timers().onTimer(PhoneTimers::kEndReason);
    QCOMPARE(rig.status(), QStringLiteral("Calling..."));
}

// A media-lost reason ends a connected call like any other, with one balance query, one log entry
// marked connected and the line freed. Only the status differs: Connection is lost shows until the
// end-reason timer ticks.
void CallFlowTest::lostMediaEndsThroughTheNormalPath()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    rig.model.events().handleEngineEvent(EngineEvent::callEndReason(id, QUARN_CALL_END_MEDIA_LOST));
    rig.fire(id, QUARN_CALL_ENDED);
    QCOMPARE(rig.status(), QStringLiteral("Connection is lost"));
    QCOMPARE(rig.balance.queries, 1);
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QVERIFY(rig.recentCalls.logged.first().connected());
    QCOMPARE(rig.line(0).callId, -1);
    rig.model.timers().onTimer(PhoneTimers::kEndReason);
    QCOMPARE(rig.status(), QStringLiteral("Ready : alice"));
}

// Worked values: 3661 seconds is 1 hour, 1 minute and 1 second, giving 01:01:01; 3599 stays under
// an hour as 00:59:59; 360000 seconds is 100 hours, and the hours field grows to three digits
// instead of wrapping.
void CallFlowTest::durationText_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << 0 << "00:00:00";
    QTest::newRow("minute") << 60 << "00:01:00";
    QTest::newRow("under an hour") << 3599 << "00:59:59";
    QTest::newRow("hour minute second") << 3661 << "01:01:01";
    QTest::newRow("over 99 hours") << 360000 << "100:00:00";
}

// formatDuration is static, so this test needs no rig.
void CallFlowTest::durationText()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(CallTimers::formatDuration(seconds), text);
}

// The four rows cover both feature switches; with both on, do not disturb wins and the call is
// refused rather than answered.
void CallFlowTest::incomingCall_data()
{
    QTest::addColumn<bool>("doNotDisturb");
    QTest::addColumn<bool>("autoAnswer");
    QTest::addColumn<bool>("answered");

    QTest::newRow("answered by the user") << false << false << true;
    QTest::newRow("do not disturb") << true << false << false;
    QTest::newRow("auto answer") << false << true << true;
    QTest::newRow("do not disturb wins") << true << true << false;
}

void CallFlowTest::incomingCall()
{
    QFETCH(bool, doNotDisturb);
    QFETCH(bool, autoAnswer);
    QFETCH(bool, answered);
    PhoneRig rig;
    if (doNotDisturb)
        rig.model.features().toggleDoNotDisturb();
    if (autoAnswer)
        rig.model.features().toggleAutoAnswer();

    rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("555"));
    QCOMPARE(rig.line(0).callerNumber, QStringLiteral("555"));
    QCOMPARE(rig.line(0).callId, 300);
    QVERIFY(rig.sounds.played.contains(QStringLiteral("loop:ring.wav")));
    QVERIFY(rig.timers.isRunning(PhoneTimers::kFlash));
    rig.model.timers().onTimer(PhoneTimers::kFlash);
    QCOMPARE(rig.view.flashes, 1);

    // Only with both switches off does the call wait for the user, and call() on an incoming line
    // answers it and leaves Call disabled.
    if (!doNotDisturb && !autoAnswer) {
        QCOMPARE(rig.status(), QStringLiteral("Incoming..."));
        QVERIFY(rig.line(0).incoming() && rig.line(0).inUse());
        rig.model.calls().call();
        QVERIFY(!rig.view.isEnabled(PhoneButton::Call));
        QVERIFY(rig.view.isEnabled(PhoneButton::End));
    }
    // An answer request carries the call id followed by 200, while a refused call is released
    // instead; neither path places a new call.
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_answerCall")),
             answered ? QStringList{QStringLiteral("300,200")} : QStringList());
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")),
             answered ? QStringList() : QStringList{QStringLiteral("300")});
    QVERIFY(rig.engineCalls(QStringLiteral("dll_makeCall")).isEmpty());

    // Connecting sets direction 'I', stops the flash timer and ends with a stop sound.
    if (answered) {
        rig.fire(300, QUARN_CALL_CONNECTED);
        QCOMPARE(rig.line(0).direction, 'I');
        QVERIFY(!rig.timers.isRunning(PhoneTimers::kFlash));
        QCOMPARE(rig.sounds.played.last(), QStringLiteral("stop"));
    }
    rig.fire(300, QUARN_CALL_ENDED);

    QCOMPARE(rig.recentCalls.logged.size(), 1);
    const LineRecord& logged = rig.recentCalls.logged.first();
    QCOMPARE(logged.callerNumber, QStringLiteral("555"));
    QCOMPARE(logged.connected(), answered);
    QCOMPARE(logged.incoming(), !answered);
    // An answered call ends like an outgoing one, with the ready text and one balance query. A
    // refused call shows Missed Call..., waits not at all and queries no balance. Either way the
    // line drops the id and the caller number.
    if (answered) {
        QCOMPARE(rig.status(), QStringLiteral("Ready : alice"));
        QCOMPARE(rig.balance.queries, 1);
    } else {
        QCOMPARE(rig.status(), QStringLiteral("Missed Call..."));
        QVERIFY(rig.sleeper.waits.isEmpty());
        QCOMPARE(rig.balance.queries, 0);
    }
    QCOMPARE(rig.line(0).callId, -1);
    QVERIFY(rig.line(0).callerNumber.isEmpty());
    QVERIFY(!rig.timers.isRunning(PhoneTimers::kFlash));
}

void CallFlowTest::incomingRefusedWhileBusy_data()
{
    QTest::addColumn<QString>("busyAs");
    QTest::newRow("dialing") << "dialing";
    QTest::newRow("connected") << "connected";
    QTest::newRow("offered") << "offered";
}

// Takes a snapshot of the line table, the status and the sound count, then offers call 400. The
// offer must be released at once with nothing else changed, and no line may own 400.
void CallFlowTest::incomingRefusedWhileBusy()
{
    QFETCH(QString, busyAs);
    PhoneRig rig;
    if (busyAs == QLatin1String("offered")) {
        rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    } else {
        rig.enterNumber(QStringLiteral("123"));
        rig.model.calls().call();
        rig.fire(100, QUARN_CALL_CALLING);
        if (busyAs == QLatin1String("connected"))
            rig.fire(100, QUARN_CALL_CONNECTED);
    }
    // The line table is copied by value, so the later comparison sees the table as it was before
    // the second offer.
    const LineTable before = rig.state().lineTable;
    const QString status = rig.status();
    const qsizetype sounds = rig.sounds.played.size();

    rig.offer(400, QStringLiteral("sip:999@10.0.0.1"));

    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), QStringList{QStringLiteral("400")});
    QCOMPARE(rig.status(), status);
    QCOMPARE(rig.sounds.played.size(), sounds);
    for (int n = 0; n < kLineCount; ++n) {
        QCOMPARE(rig.line(n).callId, before[n].callId);
        QCOMPARE(rig.line(n).callerNumber, before[n].callerNumber);
    }
    QVERIFY(rig.state().lineOwning(400) < 0);
}

void CallFlowTest::callerUserPart_data()
{
    // The user part is the text after the scheme colon and before the @. Angle brackets, a quoted
    // display name and trailing parameters are ignored, a missing host keeps the rest, and text
    // with neither colon nor @ gives an empty user.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("user");
    QTest::newRow("plain") << "sip:123@10.0.0.1"
                           << "123";
    QTest::newRow("angle brackets") << "<sip:123@10.0.0.1>"
                                    << "123";
    QTest::newRow("display name") << "\"Bob\" <sip:77@host>;tag=1"
                                  << "77";
    QTest::newRow("no host") << "sip:abc"
                             << "abc";
    QTest::newRow("neither colon nor at") << "abc"
                                          << "";
}

void CallFlowTest::callerUserPart()
{
    QFETCH(QString, address);
    QFETCH(QString, user);
    QCOMPARE(EngineEventHandler::callerUserPart(address), user);
}

// The far end writes the name: whatever it holds, the window gets one plain, short line of text,
// and the number stays what the line (and so the call log) keeps.
void CallFlowTest::callerDisplayName_data()
{
    // Each row's shown text is what both the line record and the name label must hold.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Alice Example"
                           << "Alice Example";
    // Markup is kept as literal characters: the expected text equals the sent text, so nothing is
    // stripped or rendered.
    QTest::newRow("markup stays text") << "<b>Boss</b> <img src=x>"
                                       << "<b>Boss</b> <img src=x>";
    // Outer blanks are trimmed and each inner run of spaces, tabs and line breaks collapses to one
    // space.
    QTest::newRow("spaces and line breaks") << "  Alice\r\n\tExample  "
                                            << "Alice Example";
    // The bell and escape characters are dropped, but the printable [31m after the escape stays.
    QTest::newRow("control characters") << QStringLiteral("Al\u0007ice\u001b[31m") << "Alice[31m";
    // The direction controls U+202E, U+202C, U+2067 and U+2069 are removed, so the name shows in
    // stored order.
    QTest::newRow("direction override")
        << QStringLiteral("Bob\u202Egnp.exe\u202C \u2067x\u2069") << "Bobgnp.exe x";
    // U+200B and U+FEFF vanish while the line separator U+2028 becomes a space, which gives Al
    // ice.
    QTest::newRow("zero-width and separators") << QStringLiteral("A\u200Bl\u2028i\uFEFFce") << "Al ice";
    // A name made only of invisible and blank characters shows as empty.
    QTest::newRow("only invisible") << QStringLiteral("\u202E\u200B \t") << "";
    // The 256 characters are cut to kCallerNameShownLength - 1 plus an ellipsis, so the shown text
    // is exactly kCallerNameShownLength long.
    QTest::newRow("long") << QString(256, QLatin1Char('x'))
                          << QString(kCallerNameShownLength - 1, QLatin1Char('x')) + QChar(0x2026);
    // A cut that falls inside a partial word goes back to the last space and drops it: the
    // 44-character input keeps only its 38 a's before the ellipsis.
    QTest::newRow("long, cut at a space") << QStringLiteral("a").repeated(38) + QStringLiteral(" bcdef")
                                          << QStringLiteral("a").repeated(38) + QChar(0x2026);
    // Fifty emoji, each two UTF-16 units, come out as 39 whole emoji plus the ellipsis, and none
    // is split into half a pair.
    QTest::newRow("characters beyond 16 bits") << QStringLiteral("\U0001F600").repeated(50)
                                               << QStringLiteral("\U0001F600").repeated(39) + QChar(0x2026);
}

// The name event for call 300 comes before the offer and is attached when the offer arrives. The
// name goes to the name label while callerNumber and the number label keep 555, and the ended
// event clears the name.
void CallFlowTest::callerDisplayName()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    PhoneRig rig;
    rig.model.events().handleEngineEvent(EngineEvent::callerName(300, sent));
    rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    QCOMPARE(rig.line(0).callerNumber, QStringLiteral("555"));
    QCOMPARE(rig.line(0).callerName, shown);
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("555"));
    QCOMPARE(rig.view.label(PhoneLabel::PhoneName), shown);
    rig.fire(300, QUARN_CALL_ENDED);
    QCOMPARE(rig.line(0).callerName, QString());
}

// A name sent for call 299 is not attached to the offer for 300, so names match offers only by
// call id.
void CallFlowTest::callerNameOfAnotherCallIsNotShown()
{
    PhoneRig rig;
    rig.model.events().handleEngineEvent(EngineEvent::callerName(299, QStringLiteral("Mallory")));
    rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    QCOMPARE(rig.line(0).callerName, QString());
    QCOMPARE(rig.view.label(PhoneLabel::PhoneName), QString());
}

void CallFlowTest::offeredCallLandsOnSelectedFreeLine()
{
    PhoneRig rig;
    rig.select(2);
    rig.offer(300, QStringLiteral("sip:555@10.0.0.1"));
    QCOMPARE(rig.state().lineOwning(300), 2);
    QVERIFY(rig.line(2).incoming());
    QCOMPARE(rig.line(2).callerNumber, QStringLiteral("555"));
    QCOMPARE(rig.line(0).callId, -1);
    rig.model.calls().call();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_answerCall")), QStringList{QStringLiteral("300,200")});
}

void CallFlowTest::transferLeg_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("callId");
    QTest::addColumn<int>("transferCallId");
    QTest::addColumn<QStringList>("released");

    QTest::newRow("leg created") << Events{200, QUARN_CALL_CALLING} << "Transfering..." << 100 << 200
                                 << QStringList();
    QTest::newRow("leg ringing") << Events{200, QUARN_CALL_CALLING, 200, QUARN_CALL_RINGING}
                                 << "Transfering..." << 100 << 200 << QStringList();
    QTest::newRow("leg answered") << Events{200, QUARN_CALL_CALLING, 200, QUARN_CALL_ANSWERED}
                                  << "Transfering..." << 100 << 200 << QStringList{"100"};
    QTest::newRow("leg connected") << Events{200, QUARN_CALL_CALLING,  200, QUARN_CALL_ANSWERED,
                                             200, QUARN_CALL_CONNECTED}
                                   << "Transfer Succed..." << 200 << -1 << QStringList{"100"};
    QTest::newRow("leg ended") << Events{200, QUARN_CALL_CALLING, 200, QUARN_CALL_ENDED}
                               << "Transfer Failed..." << 100 << -1 << QStringList();
    // If call 100 ends after the leg was answered, the leg takes over as the line's call while the
    // caption still reads Transfering....
    QTest::newRow("own call ended first")
        << Events{200, QUARN_CALL_CALLING, 200, QUARN_CALL_ANSWERED, 100, QUARN_CALL_ENDED}
        << "Transfering..." << 200 << -1 << QStringList{"100"};
}

void CallFlowTest::transferLeg()
{
    QFETCH(Events, events);
    QFETCH(QString, caption);
    QFETCH(int, callId);
    QFETCH(int, transferCallId);
    QFETCH(QStringList, released);
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    // These reset the counters left by connectOutgoing, so the final check sees only what the leg
    // does: a refresh becomes due only when the leg connected.
    rig.balance.queries = 0;
    rig.state().balanceRefreshDue = false;

    // Events are read as id and state pairs; the i + 1 bound skips a trailing unpaired entry.
    for (qsizetype i = 0; i + 1 < events.size(); i += 2)
        rig.fire(events[i], events[i + 1]);

    QCOMPARE(rig.caption(), caption);
    QCOMPARE(rig.line(0).callId, callId);
    QCOMPARE(rig.line(0).transferCallId, transferCallId);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), released);
    QVERIFY(rig.line(0).connected()); // the line's call (or its successor) is still up
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
    // Nothing is logged in any row, even where call 100 ended or was released.
    QVERIFY(rig.recentCalls.logged.isEmpty());
    QCOMPARE(rig.state().balanceRefreshDue, caption == QLatin1String("Transfer Succed..."));
}

// The same endings while the user looks at another line: the leg is handed over or dropped, never
// left behind where it would keep the line's next call from being held.
void CallFlowTest::transferLegOnLeftLine_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("callId");

    // A single end hands the line to the call that survives. Two ends, in either order, leave it
    // free with an empty caption, and in every row transferCallId is back to -1.
    QTest::newRow("own call ended") << Events{100, QUARN_CALL_ENDED} << "Transfering..." << 200;
    QTest::newRow("leg ended") << Events{200, QUARN_CALL_ENDED} << "Transfer Failed..." << 100;
    QTest::newRow("leg ended, then own call")
        << Events{200, QUARN_CALL_ENDED, 100, QUARN_CALL_ENDED} << "" << -1;
    QTest::newRow("own call ended, then leg")
        << Events{100, QUARN_CALL_ENDED, 200, QUARN_CALL_ENDED} << "" << -1;
}

void CallFlowTest::transferLegOnLeftLine()
{
    QFETCH(Events, events);
    QFETCH(QString, caption);
    QFETCH(int, callId);
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    rig.fire(200, QUARN_CALL_CALLING);
    rig.select(1);

    for (qsizetype i = 0; i + 1 < events.size(); i += 2)
        rig.fire(events[i], events[i + 1]);

    QCOMPARE(rig.line(0).callId, callId);
    QCOMPARE(rig.line(0).transferCallId, -1);
    QCOMPARE(rig.line(0).captionText, caption);
    if (callId != -1)
        return;
    // The freed line's next call is held for real when the user leaves it again.
    rig.select(0);
    const int next = rig.connectOutgoing(QStringLiteral("456"));
    rig.engine.clearCalls();
    rig.select(1);
    QVERIFY(rig.line(0).onHold);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_holdCall")), QStringList{QString::number(next)});
}

// The far end of a held call transfers it: the engine's leg belongs to the held line, and the call
// on the selected line is left alone whatever becomes of the leg.
void CallFlowTest::farEndTransferOfHeldLine_data()
{
    QTest::addColumn<Events>("events");
    QTest::addColumn<int>("heldCallId");
    QTest::addColumn<int>("transferCallId");
    QTest::addColumn<QStringList>("released");
    QTest::addColumn<QStringList>("held");

    QTest::newRow("leg created") << Events{200, QUARN_CALL_CALLING} << 100 << 200 << QStringList()
                                 << QStringList();
    // Answering the leg releases the held call 100, but 100 stays the line's call until the leg
    // connects.
    QTest::newRow("leg answered") << Events{200, QUARN_CALL_CALLING, 200, QUARN_CALL_RINGING,
                                            200, QUARN_CALL_ANSWERED}
                                  << 100 << 200 << QStringList{"100"} << QStringList();
    QTest::newRow("leg connected") << Events{200, QUARN_CALL_CALLING,  200, QUARN_CALL_ANSWERED,
                                             200, QUARN_CALL_CONNECTED}
                                   << 200 << -1 << QStringList{"100"} << QStringList{"200"};
    // The held call ending before the leg connects gives the same result as the connected row.
    QTest::newRow("held call ended, then leg connected")
        << Events{200, QUARN_CALL_CALLING, 200, QUARN_CALL_ANSWERED,
                  100, QUARN_CALL_ENDED,   200, QUARN_CALL_CONNECTED}
        << 200 << -1 << QStringList{"100"} << QStringList{"200"};
    QTest::newRow("leg failed") << Events{200, QUARN_CALL_CALLING, 200, QUARN_CALL_ENDED} << 100 << -1
                                << QStringList() << QStringList();
}

void CallFlowTest::farEndTransferOfHeldLine()
{
    QFETCH(Events, events);
    QFETCH(int, heldCallId);
    QFETCH(int, transferCallId);
    QFETCH(QStringList, released);
    QFETCH(QStringList, held);
    PhoneRig rig;
    // Leg 200 is registered as a transfer of call 100 before any call exists, so the first call
    // placed must get id 100, which the next line checks.
    rig.engine.transferLegs[200] = 100;
    QCOMPARE(rig.connectOutgoing(QStringLiteral("123")), 100);
    rig.select(1);
    const int selected = rig.connectOutgoing(QStringLiteral("456"));
    // This forgets the engine requests recorded so far, so the release and hold lists count only
    // the row's events.
    rig.engine.clearCalls();

    for (qsizetype i = 0; i + 1 < events.size(); i += 2)
        rig.fire(events[i], events[i + 1]);

    QCOMPARE(rig.line(0).callId, heldCallId);
    QCOMPARE(rig.line(0).transferCallId, transferCallId);
    QVERIFY(rig.line(0).onHold);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), released);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_holdCall")), held);
    QCOMPARE(rig.line(1).callId, selected);
    QCOMPARE(rig.line(1).transferCallId, -1);
    QVERIFY(rig.line(1).connected());
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
}

void CallFlowTest::blindTransfer()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    // The transfer button enters transfer mode, checks the button and clears the number label so
    // that the target can be typed.
    rig.model.features().transferButton();
    QVERIFY(rig.state().transferMode);
    QVERIFY(rig.view.isButtonChecked(PhoneButton::Transfer));
    QCOMPARE(rig.caption(), QStringLiteral("Enter Number + Press Call"));
    QCOMPARE(rig.view.label(PhoneLabel::Number), QString());

    rig.enterNumber(QStringLiteral("456"));
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("456"));
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_dialDtmf")).size(), 3); // the connected call hears the keys

    // In transfer mode, Call sends the connected call's id and the target to dll_xferCall instead
    // of placing a call, marks transferSent and leaves transfer mode.
    rig.model.calls().call();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_xferCall")),
             QStringList{QString::number(id) + QStringLiteral(",sip:456@10.0.0.1")});
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).size(), 1); // only the original call
    QVERIFY(rig.line(0).transferSent);
    QCOMPARE(rig.caption(), QStringLiteral("Transferring..."));
    QVERIFY(!rig.state().transferMode);
    QVERIFY(!rig.view.isButtonChecked(PhoneButton::Transfer));

    // The engine ends the transferred call after the target took it.
    rig.fire(id, QUARN_CALL_ENDED);
    // The ended event of a call with transferSent shows Call Transfered, clears the flag and still
    // logs the call.
    QCOMPARE(rig.caption(), QStringLiteral("Call Transfered"));
    QVERIFY(!rig.line(0).transferSent);
    QCOMPARE(rig.recentCalls.logged.size(), 1);
}

// Line 2 (index 1) and line 4 (index 3) connected, line 2 selected.
static void connectLinesTwoAndFour(PhoneRig& rig)
{
    rig.select(1);
    rig.connectOutgoing(QStringLiteral("222")); // call 100
    rig.select(3);
    rig.connectOutgoing(QStringLiteral("444")); // call 101
    // Coming back to index 1 leaves call 101 held and call 100 active; the recorded engine
    // requests are then cleared so each test sees only its own.
    rig.select(1);
    rig.engine.clearCalls();
}

void CallFlowTest::conferenceOfLinesTwoAndFour()
{
    PhoneRig rig;
    connectLinesTwoAndFour(rig);
    QVERIFY(rig.line(3).onHold && !rig.line(1).onHold);

    rig.model.features().conference();
    QCOMPARE(rig.engine.callNames(),
             (QStringList{"dll_retrieveCall", "dll_retrieveCall", "dll_callConference"}));
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_retrieveCall")), (QStringList{"100", "101"}));
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_callConference")), QStringList{QStringLiteral("101")});
    QCOMPARE(rig.status(), QStringLiteral("Conference Line (2:4)"));
    QVERIFY(rig.state().conferenceActive);
    for (int member : {1, 3}) {
        QVERIFY(rig.line(member).inConference);
        QVERIFY(!rig.line(member).onHold);
        QCOMPARE(rig.view.lineImages[member], LineButtonImage::Conference);
        QCOMPARE(rig.view.lineToolTips[member], QStringLiteral("On Conference"));
    }
    QVERIFY(!rig.view.isVisible(PhoneLabel::CallTimer));
}

void CallFlowTest::conferenceBrokenUp()
{
    PhoneRig rig;
    connectLinesTwoAndFour(rig);
    rig.model.features().conference();
    rig.engine.clearCalls();

    // A second press breaks the conference up: only 101 is held again, index 1 stays active, and
    // the member marks and the conference text are cleared.
    rig.model.features().conference();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_holdCall")), QStringList{QStringLiteral("101")});
    QVERIFY(!rig.state().conferenceActive);
    QVERIFY(!rig.line(1).inConference && !rig.line(3).inConference);
    QVERIFY(rig.line(3).onHold && !rig.line(1).onHold);
    QCOMPARE(rig.view.lineImages[3], LineButtonImage::OnHold);
    QVERIFY(rig.state().conferenceText.isEmpty());
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
}

void CallFlowTest::conferenceMemberEnds()
{
    PhoneRig rig;
    connectLinesTwoAndFour(rig);
    rig.model.features().conference();
    rig.engine.clearCalls();

    rig.fire(100, QUARN_CALL_ENDED); // line 2's call ends while line 2 is selected
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QCOMPARE(rig.state().activeLine, 3); // the other member is selected
    QVERIFY(!rig.state().conferenceActive);
    QVERIFY(!rig.line(3).inConference && !rig.line(1).inConference);
    QVERIFY(rig.line(3).connected() && !rig.line(3).onHold);
    QCOMPARE(rig.state().conferenceText, QStringLiteral("Conference Line (4)"));
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
    QCOMPARE(rig.view.lineImages[1], LineButtonImage::Idle);
    QVERIFY(rig.engineCalls(QStringLiteral("dll_holdCall")).isEmpty());
}

void CallFlowTest::endOnConferenceMemberReleasesEachOnce()
{
    PhoneRig rig;
    connectLinesTwoAndFour(rig);
    rig.model.features().conference();
    rig.engine.clearCalls();
    // Ending from the selected member releases both member calls, 100 and then 101, with one
    // release each.
    rig.model.calls().end();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), (QStringList{"100", "101"}));
}

void CallFlowTest::callOnOtherLineConnectsOnHold()
{
    PhoneRig rig;
    rig.select(1);
    rig.enterNumber(QStringLiteral("222"));
    rig.model.calls().call();
    rig.fire(100, QUARN_CALL_CALLING);
    rig.select(0);
    rig.fire(100, QUARN_CALL_RINGING);
    QVERIFY(rig.line(1).ringing());
    QCOMPARE(rig.line(1).statusText(), QStringLiteral("Ringing..."));
    rig.fire(100, QUARN_CALL_CONNECTED);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_holdCall")), QStringList{QStringLiteral("100")});
    QVERIFY(rig.line(1).onHold && rig.line(1).connected());
    QCOMPARE(rig.line(1).direction, 'C');
    QCOMPARE(rig.view.lineImages[1], LineButtonImage::OnHold);
    QCOMPARE(rig.view.lineToolTips[1], QStringLiteral("ON HOLD"));
    QVERIFY(rig.timers.isRunning(PhoneTimers::durationId(1)));
    QCOMPARE(rig.status(), QStringLiteral("Ready To Call...")); // the selected line is untouched
}

void CallFlowTest::lostConnectivityDuringCall()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    rig.connection.connected = false;
    // A connectivity tick with the connection down releases the active call, marks internet down,
    // shows the no-access label and empties the status.
    rig.model.timers().onTimer(PhoneTimers::kConnectivity);

    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), QStringList{QString::number(id)});
    QCOMPARE(rig.view.label(PhoneLabel::Internet), QStringLiteral("! No Internet Access"));
    QCOMPARE(rig.status(), QString());
    QVERIFY(!rig.model.session().internetUp);
    const LineRecord& line = rig.line(0);
    QVERIFY(!line.connected() && !line.inUse() && !line.dialing());
    QCOMPARE(line.callId, id); // no new call on the line until the engine reports the end

    rig.model.calls().call(); // offline: nothing happens
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).size(), 1);

    rig.connection.connected = true;
    // The next tick with the connection up restores the ready text and clears the label before the
    // engine has reported the end.
    rig.model.timers().onTimer(PhoneTimers::kConnectivity);
    QCOMPARE(rig.status(), QStringLiteral("Ready : alice"));
    QCOMPARE(rig.view.label(PhoneLabel::Internet), QString());
    QVERIFY(rig.model.session().internetUp);

    // The late end event frees the line, and since internet is up again the balance query runs
    // once.
    rig.fire(id, QUARN_CALL_ENDED);
    QCOMPARE(rig.line(0).callId, -1);
    QCOMPARE(rig.balance.queries, 1);
}

void CallFlowTest::lineFiveStaysControllable()
{
    PhoneRig rig;
    rig.select(4);
    QCOMPARE(rig.view.lineToolTips[4], QStringLiteral("Line 5"));
    rig.enterNumber(QStringLiteral("555"));
    rig.model.calls().call();
    rig.fire(100, QUARN_CALL_CALLING);
    rig.select(0); // away before the call connects
    rig.fire(100, QUARN_CALL_RINGING);
    rig.fire(100, QUARN_CALL_CONNECTED);
    QVERIFY(rig.line(4).connected() && rig.line(4).onHold);
    QCOMPARE(rig.view.lineImages[4], LineButtonImage::OnHold);
    QCOMPARE(rig.view.lineToolTips[4], QStringLiteral("ON HOLD"));

    rig.engine.clearCalls();
    rig.select(4);
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_retrieveCall")), QStringList{QStringLiteral("100")});
    QVERIFY(!rig.line(4).onHold);
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
    QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("555"));

    // Ending releases 100, and the end event frees index 4 and logs the call with its number 555.
    rig.model.calls().end();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), QStringList{QStringLiteral("100")});
    rig.fire(100, QUARN_CALL_ENDED);
    QCOMPARE(rig.line(4).callId, -1);
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QCOMPARE(rig.recentCalls.logged.first().dialedNumber, QStringLiteral("555"));
}

void CallFlowTest::lineSixCallFoundWhileLineOneSelected()
{
    PhoneRig rig;
    // Lines 1 to 5 busy with offered calls; a new offer while line 6 is free lands on line 6.
    rig.select(5);
    rig.fire(300, QUARN_CALL_CALLING); // line 6 places a call: it is now in use
    rig.select(0);
    // Five offers arrive for the five free lines, skipping index 5, and the last one lands on
    // index 4.
    for (int id = 301; id <= 305; ++id)
        rig.fire(id, QUARN_CALL_INCOMING);
    QCOMPARE(rig.state().lineOwning(305), 4);
    // Connecting 300 while index 0 is selected holds it and starts index 5's timer, whose first
    // tick shows 00:00:00, while index 4 keeps its incoming image.
    rig.fire(300, QUARN_CALL_CONNECTED);
    QVERIFY(rig.line(5).connected() && rig.line(5).onHold);
    QVERIFY(rig.timers.isRunning(PhoneTimers::durationId(5)));
    rig.model.timers().onTimer(PhoneTimers::durationId(5));
    QCOMPARE(rig.line(5).durationText, QStringLiteral("00:00:00"));
    QCOMPARE(rig.view.lineImages[4], LineButtonImage::Incoming);
}

void CallFlowTest::heldCallEndedByFarEndFreesItsLine()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    rig.select(1);
    rig.fire(id, QUARN_CALL_ENDED);

    const LineRecord& line = rig.line(0);
    QCOMPARE(line.callId, -1);
    QVERIFY(!line.busy());
    QCOMPARE(line.statusText(), QStringLiteral("Ready To Call..."));
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QCOMPARE(rig.recentCalls.logged.first().direction, 'C');
    QVERIFY(!rig.timers.isRunning(PhoneTimers::durationId(0)));
    QCOMPARE(rig.view.lineImages[0], LineButtonImage::Idle);
    QCOMPARE(rig.status(), QStringLiteral("Ready To Call...")); // line 2's, untouched

    rig.engine.clearCalls();
    // Returning to the freed line sends no retrieve, and a new call there starts with a plain
    // makeCall.
    rig.select(0);
    QVERIFY(rig.engineCalls(QStringLiteral("dll_retrieveCall")).isEmpty());
    rig.enterNumber(QStringLiteral("9"));
    rig.model.calls().call();
    QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")),
             QStringList{QStringLiteral("7,sip:9@10.0.0.1")});
}

void CallFlowTest::offerGivenUpOnOtherLineStopsFlashing()
{
    PhoneRig rig;
    rig.connectOutgoing(QStringLiteral("123"));
    rig.fire(300, QUARN_CALL_INCOMING);
    QCOMPARE(rig.state().lineOwning(300), 1);
    QVERIFY(rig.timers.isRunning(PhoneTimers::kFlash));
    rig.fire(300, QUARN_CALL_ENDED);
    QVERIFY(!rig.timers.isRunning(PhoneTimers::kFlash));
    QVERIFY(!rig.line(1).incoming() && !rig.line(1).inUse());
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QVERIFY(rig.recentCalls.logged.first().incoming()); // a missed call
    QCOMPARE(rig.view.lineImages[1], LineButtonImage::Idle);
    QVERIFY(rig.line(0).connected());
}

void CallFlowTest::backgroundMemberEndEndsTwoPartyConference()
{
    PhoneRig rig;
    connectLinesTwoAndFour(rig);
    rig.model.features().conference();
    rig.engine.clearCalls();

    rig.fire(101, QUARN_CALL_ENDED); // line 4's call ends while line 2 is selected
    QVERIFY(!rig.state().conferenceActive);
    QVERIFY(!rig.line(1).inConference && !rig.line(3).inConference);
    QVERIFY(rig.line(1).connected() && !rig.line(1).onHold);
    QCOMPARE(rig.line(3).callId, -1);
    QCOMPARE(rig.status(), QStringLiteral("Connected..."));
    QVERIFY(rig.engine.calls().isEmpty());
    QCOMPARE(rig.recentCalls.logged.size(), 1);
    QCOMPARE(rig.recentCalls.logged.first().dialedNumber, QStringLiteral("444"));
}

void CallFlowTest::loggingErrorShowsBox()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    // failNext makes the next log write fail. The end event then shows one message box with the
    // error text and hides the side windows, and the modal guard ends up unset.
    rig.recentCalls.failNext = true;
    rig.fire(id, QUARN_CALL_ENDED);
    QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Error occured above updaterecentcall")});
    QVERIFY(rig.view.sideWindowsHidden > 0);
    QVERIFY(!rig.modalGuard.isSet());
    // The next call still works.
    rig.fire(id, QUARN_CALL_ENDED);
    // A second end event for the same id still leaves exactly one logged record.
    QCOMPARE(rig.recentCalls.logged.size(), 1);
}

void CallFlowTest::unknownStatesAndCallsChangeNothing()
{
    PhoneRig rig;
    const int id = rig.connectOutgoing(QStringLiteral("123"));
    const QString status = rig.status();
    // States 7 and 0 change nothing, and events for id 999, which no line owns, are ignored,
    // including the end.
    rig.fire(id, 7);
    rig.fire(id, 0);
    rig.fire(999, QUARN_CALL_RINGING);
    rig.fire(999, QUARN_CALL_ENDED);
    QCOMPARE(rig.status(), status);
    QVERIFY(rig.line(0).connected());
    QCOMPARE(rig.line(0).callId, id);
    QVERIFY(rig.recentCalls.logged.isEmpty());
    rig.fire(999, QUARN_CALL_INCOMING); // an offer nobody can place still flashes
    QVERIFY(rig.timers.isRunning(PhoneTimers::kFlash));
}

QTEST_GUILESS_MAIN(CallFlowTest)
#include "tst_callflow.moc"
