// The call model on the real engine library, against a Kamailio registrar and SIPp peers: the call
// and end buttons, an offered call answered with the call button, hold by switching lines, and what
// a far end asks without the user: a transfer (REFER) and a redirect (302).
#include "EngineHarness.h"
#include "PhoneRig.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace EngineHarness;

namespace {
const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("wonderland7");
constexpr int kCallTimeoutMs = 10000;
} // namespace

// Each test function gets a fresh CallModel, built in init, while the engine, registrar, event
// queue and callbacks are set up once in initTestCase and shared by the whole run, so line state
// and recorded side effects do not carry over from one test to the next.
class PhoneCallsTest : public QObject
{
    Q_OBJECT

private:
    // Forwards to the bed, which starts a SIPp peer that answers calls and sends media to the
    // given sink; every caller checks the result with QVERIFY before using it.
    std::unique_ptr<SippPeer> answeringPeer(const RtpSink& sink) { return m_bed->answeringPeer(sink); }

    // The phone dials "peer" at the SIPp peer, as if the peer were the service's registrar.
    void dialPeer(const SippPeer& peer, const QString& number = QStringLiteral("peer"))
    {
        m_model->session().registrarAddress = QStringLiteral("127.0.0.1:%1").arg(peer.port());
        // The call button dials whatever the number label holds, so the label is filled first, as
        // a user would type it.
        m_sides->view.setLabelText(PhoneLabel::Number, number);
        m_model->calls().call();
    }

    LineRecord& line(int n) { return m_model->state().lineTable.at(n); }

    std::unique_ptr<CallTestBed> m_bed;
    EngineLibrary* m_engine = nullptr;
    std::unique_ptr<EngineEventQueue> m_queue;
    std::unique_ptr<EngineCallbacks::QueueAttachment> m_attachment;
    std::unique_ptr<PhoneSides> m_sides;
    std::unique_ptr<CallModel> m_model;
    // Stays -1 until initTestCase reads the account the bed registered.
    int m_accountId = -1;

private Q_SLOTS:
    void initTestCase()
    {
        m_bed = std::make_unique<CallTestBed>();
        // An empty string means the bed started; any other text describes the failure, and
        // QVERIFY2 prints it.
        const QString failure = m_bed->start({Alice, AlicePassword});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_engine = &m_bed->engine();
        m_accountId = m_bed->accountId();
        m_engine->setCodecPriority(QStringLiteral("PCMU/8000/1"), 255);

        // As the phone window wires itself once registered.
        m_queue = std::make_unique<EngineEventQueue>();
        // The attachment ties the engine's callbacks to m_queue; cleanupTestCase releases it
        // before the bed stops.
        m_attachment = std::make_unique<EngineCallbacks::QueueAttachment>(*m_queue);
        // Installed once for the run; each model built in init attaches to the same queue instead
        // of installing again.
        EngineCallbacks::installCallCallbacks(*m_engine);
    }

    void init()
    {
        // The previous model is released before m_sides is replaced, so no model outlives the
        // sides object it was built with.
        m_model.reset();
        m_sides = std::make_unique<PhoneSides>();
        m_model = std::make_unique<CallModel>(m_sides->servicesFor(*m_engine));
        m_model->attachView(m_sides->modelView());
        // Puts the model in the registered state for the bed's account before it starts taking
        // engine events.
        PhoneSides::registered(*m_model, m_accountId, QString());
        // Attaching to the queue comes last, so events from the queue reach a model that already
        // has its view and its registration.
        m_model->attachTo(*m_queue);
    }

    void cleanup() { m_model.reset(); }

    void cleanupTestCase()
    {
        m_attachment.reset();
        if (m_bed)
            m_bed->stop();
    }

    void outgoingCallIsPlacedEndedAndLogged()
    {
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        dialPeer(*peer);
        // call() sets the id synchronously, before any engine event arrives, so this check needs
        // no wait.
        QVERIFY(line(0).callId > 0);
        QTRY_VERIFY_WITH_TIMEOUT(line(0).connected(), kCallTimeoutMs);
        QCOMPARE(m_sides->view.label(PhoneLabel::Status), QStringLiteral("Connected..."));
        QVERIFY(m_sides->timers.isRunning(PhoneTimers::durationId(0)));

        m_model->calls().end();
        // The log entry appears only when the engine reports the end, so the test waits for it
        // before checking that the peer exited cleanly.
        QTRY_COMPARE_WITH_TIMEOUT(m_sides->recentCalls.logged.size(), 1, kCallTimeoutMs);
        QCOMPARE(peer->waitForExit(5000), 0);
        const LineRecord& logged = m_sides->recentCalls.logged.first();
        QCOMPARE(logged.direction, 'C');
        QCOMPARE(logged.dialedNumber, QStringLiteral("peer"));
        QCOMPARE(line(0).callId, -1);
        QCOMPARE(m_sides->view.label(PhoneLabel::Status), QStringLiteral("Ready : alice"));
        QCOMPARE(m_sides->balance.queries, 1);
    }

    void offeredCallIsAnsweredWithTheCallButton()
    {
        RtpSink sink;
        SippPeer caller(m_bed->environment().work() + QStringLiteral("/sipp"));
        // The peer places a call to alice through the registrar's port and sends its media to the
        // sink; hold_ms is passed to the peer's scenario.
        QVERIFY(caller.startClient(
            QStringLiteral("uac-hangup.xml"), QStringLiteral("127.0.0.1:%1").arg(m_bed->registrar().port()),
            Alice, {QStringLiteral("rtpport=%1").arg(sink.port()), QStringLiteral("hold_ms=1500")}));
        // Before the user does anything, an offered call fills the caller number and the number
        // label and starts the looped ring sound.
        QTRY_VERIFY_WITH_TIMEOUT(line(0).incoming(), kCallTimeoutMs);
        QCOMPARE(line(0).callerNumber, QStringLiteral("caller"));
        QCOMPARE(m_sides->view.label(PhoneLabel::Number), QStringLiteral("caller"));
        // The caller's display name, beside the number as the text it is.
        QCOMPARE(m_sides->view.label(PhoneLabel::PhoneName), QStringLiteral("Carol <i>Caller</i>"));
        QVERIFY(m_sides->sounds.played.contains(QStringLiteral("loop:ring.wav")));

        // With an offered call on the active line, the call button answers it instead of dialing.
        m_model->calls().call();
        QTRY_VERIFY_WITH_TIMEOUT(line(0).connected(), kCallTimeoutMs);
        // The caller hangs up after a moment.
        QTRY_COMPARE_WITH_TIMEOUT(m_sides->recentCalls.logged.size(), 1, kCallTimeoutMs);
        QCOMPARE(caller.waitForExit(5000), 0);
        // The log keeps the incoming direction and the caller's number after the far end hangs up.
        QCOMPARE(m_sides->recentCalls.logged.first().direction, 'I');
        QCOMPARE(m_sides->recentCalls.logged.first().callerNumber, QStringLiteral("caller"));
        QCOMPARE(line(0).callId, -1);
    }

    void switchingLinesHoldsAndRetrievesTheCall()
    {
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        dialPeer(*peer);
        QTRY_VERIFY_WITH_TIMEOUT(line(0).connected(), kCallTimeoutMs);

        m_model->lines().selectLine(1);
        QVERIFY(line(0).onHold);
        // The hold's re-INVITE is answered and acknowledged before the call is taken back.
        QTRY_VERIFY_WITH_TIMEOUT(
            peer->messages().indexOf(QLatin1String("ACK sip:"),
                                     peer->messages().indexOf(QLatin1String("a=sendonly"))) > 0,
            kCallTimeoutMs);

        m_model->lines().selectLine(0);
        QVERIFY(!line(0).onHold);
        // The search for sendrecv starts after the sendonly offer, so the call's first setup,
        // which also carried sendrecv, cannot satisfy the check.
        QTRY_VERIFY_WITH_TIMEOUT(
            peer->messages().indexOf(QLatin1String("a=sendrecv"),
                                     peer->messages().indexOf(QLatin1String("a=sendonly"))) > 0,
            kCallTimeoutMs);

        m_model->calls().end();
        QTRY_COMPARE_WITH_TIMEOUT(m_sides->recentCalls.logged.size(), 1, kCallTimeoutMs);
        QCOMPARE(peer->waitForExit(5000), 0);
    }

    void farEndTransferIsPlacedOnlyOnTheUsersYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }

    // Bob asks to transfer the call to carol, and the prompter's scripted answer decides. On no,
    // bob gets a 603 and carol never gets an INVITE. On yes, the line shows the transfer caption,
    // bob leaves, and the log records the call as dialed to carol.
    void farEndTransferIsPlacedOnlyOnTheUsersYes()
    {
        QFETCH(bool, yes);
        m_model->features().toggleAutoAnswer(); // never answers the question
        // One scripted answer covers the single transfer question that the test expects to be
        // shown.
        m_sides->prompter.answers = {yes};
        RtpSink carolSink;
        auto carol = answeringPeer(carolSink);
        QVERIFY(carol);
        RtpSink bobSink;
        SippPeer bob(m_bed->environment().work() + QStringLiteral("/sipp"));
        // referto points bob's REFER at carol's port, so a yes transfers the call to a live
        // answering peer.
        QVERIFY(bob.startServer(QStringLiteral("uas-refer.xml"),
                                {QStringLiteral("rtpport=%1").arg(bobSink.port()),
                                 QStringLiteral("referto=<sip:carol@127.0.0.1:%1>").arg(carol->port())}));
        dialPeer(bob, QStringLiteral("bob"));
        QTRY_COMPARE_WITH_TIMEOUT(m_sides->prompter.shown.size(), 1, kCallTimeoutMs);
        QCOMPARE(m_sides->prompter.shown.first(),
                 QStringLiteral(
                     "The other party asks to transfer this call to carol at 127.0.0.1:%1.\nCall carol?")
                     .arg(carol->port()));
        const QString inviteToCarol = QStringLiteral("INVITE sip:carol@");
        if (!yes) {
            QTRY_VERIFY_WITH_TIMEOUT(bob.messages().contains(QLatin1String("SIP/2.0 603 ")), kCallTimeoutMs);
            // After bob has seen the decline, half a second gives any stray INVITE time to reach
            // carol before the test checks that none did.
            QTest::qWait(500);
            QVERIFY(!carol->messages().contains(inviteToCarol));
            QVERIFY(line(0).connected());
            m_model->calls().end();
            QTRY_COMPARE_WITH_TIMEOUT(m_sides->recentCalls.logged.size(), 1, kCallTimeoutMs);
            QCOMPARE(bob.waitForExit(5000), 0);
            QCOMPARE(m_sides->recentCalls.logged.first().dialedNumber, QStringLiteral("bob"));
            return;
        }
        // The leg takes the line over; the transferring far end is released and leaves.
        QTRY_COMPARE_WITH_TIMEOUT(line(0).captionText, QStringLiteral("Transfer Succed..."), kCallTimeoutMs);
        QVERIFY(carol->messages().contains(inviteToCarol));
        QCOMPARE(bob.waitForExit(5000), 0);
        QVERIFY(line(0).connected());
        m_model->calls().end();
        QTRY_COMPARE_WITH_TIMEOUT(m_sides->recentCalls.logged.size(), 1, kCallTimeoutMs);
        QCOMPARE(carol->waitForExit(5000), 0);
        const LineRecord& logged = m_sides->recentCalls.logged.first();
        QCOMPARE(logged.direction, 'C');
        // The logged number is the transfer target, not bob, because carol's leg took the line
        // over.
        QCOMPARE(logged.dialedNumber, QStringLiteral("carol"));
    }

    void redirectPutsItsTargetInTheNumberDisplay()
    {
        m_model->session().homeRegion = QStringLiteral("US");
        // A yes puts the redirect target into the number display.
        m_sides->prompter.answers = {true};
        RtpSink carolSink;
        auto carol = answeringPeer(carolSink);
        QVERIFY(carol);
        SippPeer mover(m_bed->environment().work() + QStringLiteral("/sipp"));
        QVERIFY(
            mover.startServer(QStringLiteral("uas-redirect.xml"),
                              {QStringLiteral("contact=<sip:19005550100@127.0.0.1:%1>").arg(carol->port())}));
        dialPeer(mover);
        // The number from the redirect lands in the number label, and the status asks the user to
        // press Call; nothing is dialed automatically.
        QTRY_COMPARE_WITH_TIMEOUT(m_sides->view.label(PhoneLabel::Number), QStringLiteral("19005550100"),
                                  kCallTimeoutMs);
        QCOMPARE(m_sides->prompter.shown,
                 QStringList{QStringLiteral(
                     "The call was redirected to 19005550100, a premium-rate number, which may "
                     "cost more than a usual call.\nPut it in the number display?")});
        QCOMPARE(m_sides->view.label(PhoneLabel::Status),
                 QStringLiteral("Call redirected to another number: press Call to dial"));
        QCOMPARE(mover.waitForExit(5000), 0);
        QTest::qWait(500);
        QVERIFY(!carol->messages().contains(QLatin1String("INVITE sip:")));
        QCOMPARE(line(0).callId, -1);
    }
};

QUARN_INTEGRATION_MAIN(PhoneCallsTest)
#include "tst_phonecalls.moc"
