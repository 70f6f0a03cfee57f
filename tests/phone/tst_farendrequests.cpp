// What a far end asks of the phone without the user: a transfer of the call elsewhere (REFER) and a
// redirect of a call attempt (3xx). Each becomes a question or a number in the display; nothing is
// dialled until the user says so.
#include "PhoneRig.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"

#include <QTest>

#include <optional>

namespace {

// Shared by the transfer and redirect rows. With the home region set to US, the expected boxes
// treat its user part as a premium-rate number.
const QString PremiumTarget = QStringLiteral("sip:19005550100@10.0.0.1");

// A registered phone in the US with a connected incoming call 300 from 555 on line 1.
struct TransferRig : PhoneRig
{
    TransferRig()
    {
        // The premium-rate and international wording in the expected boxes depends on this region.
        model.session().homeRegion = QStringLiteral("US");
        offer(300, QStringLiteral("sip:555@10.0.0.1"));
        model.calls().call();
        fire(300, QUARN_CALL_ANSWERED);
        fire(300, QUARN_CALL_CONNECTED);
        // Drops the engine calls made while setting up, so later engineCalls checks see only what
        // the request itself causes.
        engine.clearCalls();
    }

    // Calls the model's handler directly, so the whole request runs synchronously inside the test.
    // The event-queue path is covered by requestsTravelThroughTheEventQueue. The default id is the
    // connected call 300.
    void request(const QString& target, int callId = 300)
    {
        model.events().onTransferRequest(callId, target);
    }
};

} // namespace

class FarEndRequestsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the REFER target, whether auto answer is on, the user's reply, and the one
    // box text expected. Every row expects exactly one box, including the auto-answer rows, so
    // auto answer never answers a transfer question for the user.
    void transferRequestIsAQuestion_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("autoAnswer");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("box");

        const QString premium =
            QStringLiteral("The other party asks to transfer this call to 19005550100, a premium-rate "
                           "number, which may cost more than a usual call.\nCall 19005550100?");
        QTest::newRow("ordinary, yes") << "sip:200@10.0.0.1" << false << true
                                       << "The other party asks to transfer this call to 200.\nCall 200?";
        QTest::newRow("premium rate, no") << PremiumTarget << false << false << premium;
        QTest::newRow("premium rate under auto answer, no") << PremiumTarget << true << false << premium;
        QTest::newRow("premium rate under auto answer, yes") << PremiumTarget << true << true << premium;
        QTest::newRow("another host is named")
            << "sip:200@evil.example;transport=tcp" << false << true
            << "The other party asks to transfer this call to 200 at evil.example."
               "\nCall 200?";
        QTest::newRow("international") << "sip:+442071234567@10.0.0.1" << false << false
                                       << "The other party asks to transfer this call to +442071234567, an "
                                          "international number, which may cost more than a usual call.\n"
                                          "Call +442071234567?";
        // The expected text shows the percent-escaped user part decoded before it is classified
        // and shown.
        QTest::newRow("service code")
            << "sip:%2A21%2A19005550100%23@10.0.0.1" << false << false
            << "The other party asks to transfer this call to *21*19005550100#, a service "
               "code, which may cost more than a usual call.\nCall *21*19005550100#?";
    }

    void transferRequestIsAQuestion()
    {
        QFETCH(QString, target);
        QFETCH(bool, autoAnswer);
        QFETCH(bool, yes);
        QFETCH(QString, box);
        TransferRig rig;
        if (autoAnswer)
            rig.model.features().toggleAutoAnswer();
        // The fake prompter returns these replies in order, one per box; only one box is expected
        // here.
        rig.prompter.answers = {yes};

        rig.request(target);

        QCOMPARE(rig.prompter.shown, QStringList{box});
        QCOMPARE(rig.prompter.titles, QStringList{QStringLiteral("Transfer Request")});
        // The engine gets the reply as "callId,true" or "callId,false". This is the only answer
        // the far end receives.
        QCOMPARE(rig.engineCalls(QStringLiteral("dll_answerTransferRequest")),
                 QStringList{yes ? QStringLiteral("300,true") : QStringLiteral("300,false")});
        // A yes never makes the phone dial the target itself.
        QVERIFY(rig.engineCalls(QStringLiteral("dll_makeCall")).isEmpty());
        // Once the box has closed, the guard must be clear again. tst_enginethreads shows that
        // queued events wait while it is set.
        QVERIFY(!rig.modalGuard.isSet());
        // The call itself goes on as it was.
        QCOMPARE(rig.line(0).callId, 300);
        QVERIFY(rig.line(0).connected());
    }

    // The before column names what happens ahead of the request: "" nothing, "ended" the call has
    // ended, "accepted" an earlier request was answered, and "box" another box is held open.
    void transferRequestRefusedWithoutABox_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("callId");
        QTest::addColumn<QString>("before");

        QTest::newRow("garbage target") << "sip:1%22<b>@10.0.0.1" << 300 << "";
        QTest::newRow("no user part") << "sip:10.0.0.1" << 300 << "";
        // A user part of 600 digits.
        QTest::newRow("far too long")
            << QStringLiteral("sip:%1@10.0.0.1").arg(QString(600, QLatin1Char('9'))) << 300 << "";
        QTest::newRow("another scheme") << "http://10.0.0.1/200" << 300 << "";
        // 999 belongs to no line, yet the refusal is still sent for that id.
        QTest::newRow("a call the phone does not know") << "sip:200@10.0.0.1" << 999 << "";
        QTest::newRow("the call ended meanwhile") << "sip:200@10.0.0.1" << 300 << "ended";
        QTest::newRow("a second request after a yes") << "sip:201@10.0.0.1" << 300 << "accepted";
        QTest::newRow("another box is open") << "sip:200@10.0.0.1" << 300 << "box";
    }

    void transferRequestRefusedWithoutABox()
    {
        QFETCH(QString, target);
        QFETCH(int, callId);
        QFETCH(QString, before);
        TransferRig rig;
        if (before == QLatin1String("ended")) {
            rig.fire(300, QUARN_CALL_ENDED);
        } else if (before == QLatin1String("accepted")) {
            rig.request(QStringLiteral("sip:200@10.0.0.1"));
            rig.prompter.shown.clear();
            rig.engine.clearCalls();
        }
        // Holding the guard for the rest of the test stands for a box that is already open. The
        // optional lets the other rows skip it.
        std::optional<ModalGuard::Hold> box;
        if (before == QLatin1String("box"))
            box.emplace(rig.modalGuard);

        rig.request(target, callId);

        QCOMPARE(rig.prompter.shown, QStringList());
        // Every refused row still answers the engine with false, even though no box was shown.
        QCOMPARE(rig.engineCalls(QStringLiteral("dll_answerTransferRequest")),
                 QStringList{QStringLiteral("%1,false").arg(callId)});
        QVERIFY(rig.engineCalls(QStringLiteral("dll_makeCall")).isEmpty());
    }

    void acceptedTransferLegIsLoggedAsDialled()
    {
        TransferRig rig;
        rig.prompter.answers = {true};
        rig.request(QStringLiteral("sip:200@10.0.0.1"));
        // The engine places the leg; the line's own call goes once the leg answers.
        rig.engine.transferLegs[400] = 300;
        // Drives the leg through its setup states up to connected, in the order the engine reports
        // them.
        for (int s : {QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED, QUARN_CALL_CONNECTED})
            rig.fire(400, s);
        // Only when the leg connects is the original call released, and only that call.
        QCOMPARE(rig.engineCalls(QStringLiteral("dll_releaseCall")), QStringList{QStringLiteral("300")});
        QCOMPARE(rig.caption(), QStringLiteral("Transfer Succed..."));
        // The line now carries the leg, so the later end of 300 finds no call of the line to log.
        QCOMPARE(rig.line(0).callId, 400);
        QCOMPARE(rig.view.label(PhoneLabel::Number), QStringLiteral("200"));
        rig.fire(300, QUARN_CALL_ENDED);
        QVERIFY(rig.recentCalls.logged.isEmpty());
        rig.fire(400, QUARN_CALL_ENDED);

        QCOMPARE(rig.recentCalls.logged.size(), 1);
        const LineRecord& logged = rig.recentCalls.logged.first();
        // The call is logged as one the phone made to the transfer target, not as the original
        // incoming call from 555.
        QCOMPARE(logged.direction, 'C');
        QCOMPARE(logged.dialedNumber, QStringLiteral("200"));
        QVERIFY(logged.callerNumber.isEmpty());
        QVERIFY(rig.line(0).transferTarget.isEmpty());
    }

    void failedTransferLegLeavesTheCall()
    {
        TransferRig rig;
        rig.prompter.answers = {true};
        rig.request(QStringLiteral("sip:200@10.0.0.1"));
        // The leg ends straight after CALLING without ever connecting, which counts as a failed
        // transfer.
        rig.fire(400, QUARN_CALL_CALLING);
        rig.fire(400, QUARN_CALL_ENDED);
        QCOMPARE(rig.caption(), QStringLiteral("Transfer Failed..."));
        // With the target cleared, the line no longer counts as having accepted a transfer, so a
        // new request reaches the user again.
        QVERIFY(rig.line(0).transferTarget.isEmpty());
        // A new request may be put to the user again.
        rig.request(QStringLiteral("sip:201@10.0.0.1"));
        QCOMPARE(rig.prompter.shown.size(), 2);
        rig.fire(300, QUARN_CALL_ENDED);
        // The call that stayed is still logged as the incoming call from 555.
        QCOMPARE(rig.recentCalls.logged.first().direction, 'I');
        QCOMPARE(rig.recentCalls.logged.first().callerNumber, QStringLiteral("555"));
    }

    // The answers column lists the prompter's replies, empty where no box is expected. The number
    // column is what ends up both in the display and in the dial string; it is empty when the
    // redirect is refused or unusable.
    void redirectGoesToTheNumberDisplay_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("number");

        const QString premium =
            QStringLiteral("The call was redirected to 19005550100, a premium-rate number, which may "
                           "cost more than a usual call.\nPut it in the number display?");
        QTest::newRow("ordinary") << "sip:200@10.0.0.1" << QList<bool>{} << ""
                                  << "200";
        QTest::newRow("premium rate, agreed")
            << PremiumTarget << QList<bool>{true} << premium << "19005550100";
        QTest::newRow("premium rate, refused") << PremiumTarget << QList<bool>{false} << premium << "";
        QTest::newRow("garbage") << "sip:1%3Cb%3E@10.0.0.1" << QList<bool>{} << ""
                                 << "";
        QTest::newRow("another scheme") << "mailto:x@10.0.0.1" << QList<bool>{} << ""
                                        << "";
    }

    // The user dials 123 and the attempt reaches CALLING. The redirect therefore concerns a call
    // that is still being set up.
    void redirectGoesToTheNumberDisplay()
    {
        QFETCH(QString, target);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, box);
        QFETCH(QString, number);
        PhoneRig rig;
        rig.model.session().homeRegion = QStringLiteral("US");
        rig.prompter.answers = answers;
        rig.enterNumber(QStringLiteral("123"));
        rig.model.calls().call();
        const int callId = rig.line(0).callId;
        rig.fire(callId, QUARN_CALL_CALLING);
        // The redirect is only noted here; the expected box, if any, comes after the attempt ends.
        rig.model.events().onCallRedirected(callId, target);
        // Nothing happens until the attempt has ended.
        QVERIFY(rig.prompter.shown.isEmpty());
        // The engine ends the attempt as a refusal of its own making, which is no failed call.
        rig.model.events().onCallEndReason(callId, 480);
        rig.fire(callId, QUARN_CALL_ENDED);

        QCOMPARE(rig.prompter.shown, box.isEmpty() ? QStringList() : QStringList{box});
        QVERIFY(!rig.sounds.played.contains(QStringLiteral("once:busy.wav")));
        // The only makeCall is the user's own 123, so the redirect target is never dialled by
        // itself.
        QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).size(), 1);
        QCOMPARE(rig.view.label(PhoneLabel::Number), number);
        QCOMPARE(rig.state().dialString, number);
        QCOMPARE(rig.status(), number.isEmpty()
                                   ? QStringLiteral("Ready : alice")
                                   : QStringLiteral("Call redirected to another number: press Call to dial"));
        QVERIFY(!rig.modalGuard.isSet());
        if (number.isEmpty())
            return;
        // The user's Call dials it.
        rig.model.calls().call();
        QCOMPARE(rig.engineCalls(QStringLiteral("dll_makeCall")).last(),
                 QStringLiteral("7,sip:%1@10.0.0.1").arg(number));
    }

    // A redirect for a call that is already connected, and one for an id that no line holds, are
    // both dropped. The display and status stay as they would be after an ordinary end.
    void redirectOfAnotherCallIsIgnored()
    {
        PhoneRig rig;
        const int callId = rig.connectOutgoing(QStringLiteral("123"));
        rig.model.events().onCallRedirected(callId, QStringLiteral("sip:200@10.0.0.1")); // not being set up
        rig.model.events().onCallRedirected(999, QStringLiteral("sip:201@10.0.0.1")); // no call of the line
        rig.fire(callId, QUARN_CALL_ENDED);
        QCOMPARE(rig.view.label(PhoneLabel::Number), QString());
        QCOMPARE(rig.status(), QStringLiteral("Ready : alice"));
    }

    // The model and the engine callbacks are wired to a queue. The request is then fired from the
    // engine side, as in the phone window.
    void requestsTravelThroughTheEventQueue()
    {
        TransferRig rig;
        EngineEventQueue queue;
        rig.model.attachTo(queue);
        EngineCallbacks::QueueAttachment attachment(queue);
        EngineCallbacks::installCallCallbacks(rig.engine);
        rig.prompter.answers = {false};
        QVERIFY(rig.engine.fireTransferRequest(300, "sip:200@10.0.0.1"));
        // QTRY_COMPARE is needed because the queued event reaches the model only after the test's
        // event loop runs.
        QTRY_COMPARE(rig.prompter.shown.size(), 1);
        QCOMPARE(rig.engineCalls(QStringLiteral("dll_answerTransferRequest")),
                 QStringList{QStringLiteral("300,false")});
        // Only the engine side's report that the callback succeeded is checked here.
        QVERIFY(rig.engine.fireCallRedirected(300, "sip:200@10.0.0.1"));
    }
};

QTEST_GUILESS_MAIN(FarEndRequestsTest)
#include "tst_farendrequests.moc"
