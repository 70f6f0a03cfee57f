// Calls through the engine library against SIPp peers and a Kamailio registrar: outgoing, incoming,
// busy, cancelled and missed calls, hold and retrieve, DTMF, blind transfer, a conference of two
// calls, and the codec order of the offer.
#include "EngineHarness.h"
#include "audio/CVolumeInXXX.h"
#include "audio/CVolumeOutWave.h"
#include "audio/SoundStreamNames.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <limits>
#include <memory>
#include <set>
#include <stdexcept>

using namespace EngineHarness;

namespace {

// The user the engine registers as. Callers started with startClient address this user through the
// registrar, so their INVITEs reach the engine by registration rather than by a direct port.
const QString Alice = QStringLiteral("alice");
// The same password goes to the bed's start and to every later registerAccount call
// (restartEngine, registerWith), so re-registration authenticates exactly as the first
// registration did.
const QString AlicePassword = QStringLiteral("wonderland7");

// The full state sequence of a placed call that the far end answers and that is then released,
// each state reported once. Tests compare it through stateText, so both the order and any repeated
// state count.
const std::vector<int> OutgoingConnected{QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED,
                                         QUARN_CALL_CONNECTED, QUARN_CALL_ENDED};

// Joins the states with commas so that two sequences compare as strings and a failed QCOMPARE
// prints both readably. For example, {1,3,6} gives "1,3,6", and an empty vector gives an empty
// string.
QString stateText(const std::vector<int>& states)
{
    QStringList parts;
    for (int s : states)
        parts << QString::number(s);
    return parts.join(QLatin1Char(','));
}

// The payload types of the first audio offer in SIPp's message log.
QString offeredPayloads(const QString& messages)
{
    // match() takes the first "m=audio" line in the log, which is the initial offer, so the
    // payload list of any later re-INVITE is ignored. For example, "m=audio 40000 RTP/AVP 8 0 18
    // N" captures "8 0 18 N".
    const auto match = QRegularExpression(QStringLiteral("m=audio \\d+ RTP/AVP ([0-9 ]+)")).match(messages);
    // When no offer was logged, this returns an empty string, so the caller's startsWith check
    // fails with the text shown instead of reading a missing capture.
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// The names of this process's threads.
QStringList threadNames()
{
    // Each thread of the process is a numbered folder under /proc/self/task (a Linux interface),
    // and that folder's comm file holds the thread's name.
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread can exit between the listing and the open. Its file then fails to open and it
        // is simply left out of the list.
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

// For the callback that answers from inside the engine's own thread.
EngineLibrary* engineForCallbacks = nullptr;

// The offer is recorded first, so the test's wait on lastIncomingCall sees it. The call is then
// refused with 486 while still inside the engine's callback, on the engine's thread. This needs
// engineForCallbacks to be set, which init() does before every test.
int refuseAtOnce(int callId, const char* callerUri)
{
    recordCallIncoming(callId, callerUri);
    // This export call is made from the thread that delivered the callback. If the export waited
    // for that thread to become free, it would never return and the caller's scenario would time
    // out.
    engineForCallbacks->answerCall(callId, 486);
    return 1;
}

// A phone whose user agrees to every transfer request at once.
int answerTransferAtOnce(int callId, const char* targetUri)
{
    // The request is recorded before the yes, so textOf finds the target. The yes is then given
    // from inside the callback, on the engine's own thread, just as refuseAtOnce answers a call.
    recordTransferRequest(callId, targetUri);
    engineForCallbacks->answerTransferRequest(callId, true);
    return 1;
}

// A phone whose state callback fails while the call rings.
int throwWhileRinging(int callId, int state)
{
    // The state is recorded before the throw. That is why the test still expects the full
    // OutgoingConnected sequence, ringing included: only the callback's return to the engine is
    // lost, not the recorder's entry.
    recordCallState(callId, state);
    if (state == QUARN_CALL_RINGING)
        throw std::runtime_error("the phone's own fault");
    return 1;
}

// The phone's side of the queue: what reached the window thread, and whether it came there.
class WindowSink : public EngineEventSink
{
public:
    // Receives each event the queue delivers. The offThread flag is sticky: one delivery on any
    // thread other than the application's sets it, and nothing clears it.
    void handleEngineEvent(const EngineEvent& event) override
    {
        // The application's thread is the one on which the test slots run. Events meant for the
        // window must arrive there, not on the engine's threads.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offThread = true;
        events.push_back(event);
    }
    // Events are kept in delivery order, so the test can read the call's state sequence from them.
    std::vector<EngineEvent> events;
    bool offThread = false;
};

} // namespace

// One bed, registrar and engine serve every test slot. The raw pointers below are filled in
// initTestCase, and init() resets the recorder and the transfer callback before each slot so that
// each test sees only its own events.
class EngineCallsTest : public QObject
{
    Q_OBJECT

private:
    // The Recorder is a single shared instance. The free callbacks write to it from the engine's
    // threads, and the tests read it and clear it.
    Recorder& recorder() { return Recorder::instance(); }

    QString peerUri(const SippPeer& peer, const QString& user = QStringLiteral("peer")) const
    {
        return QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(peer.port());
    }

    std::unique_ptr<SippPeer> answeringPeer(const RtpSink& sink, int codec = 0,
                                            const QString& codecName = QStringLiteral("PCMU"))
    {
        // The peer answers and sends its media to the sink's port. Payload type 0 named PCMU is
        // the default; g729IsNegotiated asks for 18 named G729 instead. Callers treat a null
        // result as a failure.
        return m_bed->answeringPeer(sink, codec, codecName);
    }

    // Places a call to `peer` and waits until it is connected.
    int connectTo(const SippPeer& peer, const QString& user = QStringLiteral("peer"))
    {
        // The result is -1 whether makeCall itself refuses (any negative value) or the call is not
        // connected within 10 s. Callers therefore only need to check for a value above zero.
        const int callId = m_engine->makeCall(m_accountId, peerUri(peer, user));
        if (callId < 0 || !recorder().waitForState(callId, QUARN_CALL_CONNECTED, 10000))
            return -1;
        return callId;
    }

    // Calls a peer that answers, hangs up once connected and waits for the end on both sides.
    // Returns the call's identifier (-1 when any of it failed) and what the peer saw.
    int placeAndHangUp(QString* peerMessages = nullptr)
    {
        // The sink and the peer live only for this call and are destroyed on return, after the
        // peer's messages have been copied out.
        RtpSink sink;
        auto peer = answeringPeer(sink);
        const int callId = peer ? connectTo(*peer) : -1;
        if (callId < 0)
            return -1;
        m_engine->releaseCall(callId);
        // Both sides must finish: the engine reports the end within 5 s, and the SIPp peer exits
        // with code 0, meaning its scenario ran as written.
        const bool ended =
            recorder().waitForState(callId, QUARN_CALL_ENDED, 5000) && peer->waitForExit(5000) == 0;
        // The messages are copied even when the end failed, so a caller can still print what the
        // peer saw.
        if (peerMessages)
            *peerMessages = peer->messages();
        return ended ? callId : -1;
    }

    // Hangs up a call that a transferring far end keeps: it must end well before the 5 s a
    // hang-up once waited for an unanswered re-INVITE. The time taken is printed.
    bool releasePromptly(int callId)
    {
        // The timer starts before releaseCall, so the printed time covers the whole hang-up, from
        // the request to the reported end.
        QElapsedTimer released;
        released.start();
        m_engine->releaseCall(callId);
        // The 3 s limit lies under the 5 s bound named above. If the end takes longer, the result
        // is false and the caller's QVERIFY fails.
        const bool ended = recorder().waitForState(callId, QUARN_CALL_ENDED, 3000);
        qInfo("released to state 6: %lld ms", static_cast<long long>(released.elapsed()));
        return ended;
    }

    // The playback streams of this process that are playing (not corked).
    int ownPlayingStreams() const
    {
        // The bool adds 0 or 1, so each uncorked playback stream that belongs to this process
        // counts once. Streams of other processes, and corked ones, are not counted.
        int count = 0;
        for (const PulseAudioServer::Stream& stream : m_environment->sound().playbackStreams())
            count += stream.processId() == QCoreApplication::applicationPid() && !stream.corked;
        return count;
    }

    // Starts the engine again for `lines` calls at most, registered as before.
    bool restartEngine(int lines)
    {
        // The engine is shut down before init, so the new line count takes effect on a fresh
        // engine. The account must then be registered again, and m_accountId takes the new
        // identifier.
        m_engine->shutdown();
        m_engine->init(lines, 0);
        // The recorder is cleared before registering, so waitForRegistration sees only the new
        // registration's status, and cleared again afterwards, so the test starts with no events.
        recorder().clear();
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(m_registrar->port());
        // Same arguments as the other registrations in this file. The ninth argument is the first
        // RTP port and the tenth is the keep-alive (30 here), as registerWith below also passes
        // them.
        m_accountId = m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword,
                                                QString(), 1, 300, m_firstRtpPort, 30, 1);
        const bool registered = recorder().waitForRegistration(200, 10000);
        recorder().clear();
        return registered;
    }

    // The bed owns the environment, the registrar and the engine. The raw pointers below point
    // into it and stay valid until the bed is destroyed.
    std::unique_ptr<CallTestBed> m_bed;
    Environment* m_environment = nullptr;
    Registrar* m_registrar = nullptr;
    EngineLibrary* m_engine = nullptr;
    // Holds -1 until initTestCase fills it. restartEngine and registerWith overwrite it, because
    // each registration can return a new identifier.
    int m_accountId = -1;
    int m_firstRtpPort = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // As the phone does first in main(), before the engine's sound client connects.
        nameSoundStreams();
        m_bed = std::make_unique<CallTestBed>();
        m_environment = &m_bed->environment();
        m_registrar = &m_bed->registrar();
        // Clearing the low bit makes the port even, for example 40001 becomes 40000, since RTP
        // conventionally takes the even port of a pair with RTCP on the next one.
        m_firstRtpPort = freePort() & ~1;
        const QString failure = m_bed->start({Alice, AlicePassword}, m_firstRtpPort);
        // An empty string means the bed started. Otherwise it explains what failed, and no test
        // slot can run.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_engine = &m_bed->engine();
        m_accountId = m_bed->accountId();
        // The callbacks are installed only after the bed has started. All of them report to the
        // shared Recorder. phoneRoutingCarriesCallEventsToTheWindowThread replaces this same set
        // and installs it again afterwards.
        m_engine->setCallStateCallback(&recordCallState);
        m_engine->setCallIncomingCallback(&recordCallIncoming);
        m_engine->setDtmfDigitCallback(&recordDtmfDigit);
        m_engine->setCallHoldConfirmCallback(&recordCallHoldConfirm);
        m_engine->setCallEndReasonCallback(&recordCallEndReason);
        // Both G.711 codecs start at the top priority. Priorities set later, for example by
        // offerFollowsTheCodecPriorities and g729IsNegotiated, are not reset between tests, so
        // later tests see the last settings made.
        for (const char* codec : {"PCMU/8000/1", "PCMA/8000/1"})
            m_engine->setCodecPriority(QString::fromLatin1(codec), 255);
    }

    // Runs before every slot. It empties the recorder, drops any transfer callback, so a REFER
    // gets no host answer unless the test installs one, and points engineForCallbacks at the
    // engine again.
    void init()
    {
        recorder().clear();
        m_engine->setTransferRequestCallback(nullptr);
        engineForCallbacks = m_engine;
    }

    void cleanupTestCase()
    {
        // This guard matters when initTestCase stopped before it created the bed.
        if (m_bed) {
            m_bed->stop();
            // These checks run after stop(), so they see what the engine's shutdown left behind:
            // no files under the home folder and no engine folders.
            QCOMPARE(m_environment->filesUnderHome(), QStringList());
            QCOMPARE(m_environment->engineFoldersLeft(), QStringList());
        }
    }

    void outgoingCallReportsEachStateOnce()
    {
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY2(callId > 0, qPrintable(peer->errors()));
        // Waits for more than ten PCMU packets (payload type 0) at the sink. Media really flows
        // then, and the engine's call threads exist before their names are read.
        QVERIFY(recorder().waitFor([&] { return sink.packetsOfType(0) > 10; }, 5000));
        // The engine's threads say what they are.
        const QStringList threads = threadNames();
        QVERIFY2(threads.contains(QLatin1String("quarn-engine")) &&
                     threads.contains(QLatin1String("quarn-call")),
                 qPrintable(threads.join(QLatin1Char(' '))));
        // The process environment is the host's: the engine sets nothing in it.
        QVERIFY(!qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC"));

        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
        // This short pause lets any late or repeated state arrive, so the comparison below would
        // catch a duplicate.
        QTest::qWait(200);
        QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));

        // The media port offered comes from the first RTP port given at registration.
        const auto offer = QRegularExpression(QStringLiteral("m=audio (\\d+) ")).match(peer->messages());
        QVERIFY(offer.hasMatch());
        QVERIFY2(offer.captured(1).toInt() >= m_firstRtpPort &&
                     offer.captured(1).toInt() < m_firstRtpPort + 20,
                 qPrintable(offer.captured(1)));
    }

    void phoneRoutingCarriesCallEventsToTheWindowThread()
    {
        // The phone's own routing (EngineCallbacks into an EngineEventQueue) on the real engine.
        EngineEventQueue queue;
        WindowSink sink;
        queue.setSink(&sink);
        std::vector<EngineEvent> seen;
        bool offThread = false;
        {
            // The attachment lasts only for this block. installCallCallbacks replaces the
            // recorder's callbacks, so this call's events go only to the queue and the sink, and
            // the waits below watch sink.events, not the recorder.
            EngineCallbacks::QueueAttachment attachment(queue);
            EngineCallbacks::installCallCallbacks(*m_engine);
            RtpSink media;
            auto peer = answeringPeer(media);
            QVERIFY(peer);
            const int callId = m_engine->makeCall(m_accountId, peerUri(*peer));
            QVERIFY(callId > 0);
            // Four events are every state of OutgoingConnected except the end. The call is
            // released only once they have arrived.
            QVERIFY(recorder().waitFor([&] { return sink.events.size() >= 4; }, 10000));
            m_engine->releaseCall(callId);
            // The fifth event is the end that follows the release.
            QVERIFY(recorder().waitFor([&] { return sink.events.size() >= 5; }, 5000));
            QCOMPARE(peer->waitForExit(5000), 0);
            QTest::qWait(200);
            // The results are copied inside the block while the attachment is live. The checks on
            // them run after the recorder callbacks are back in place.
            seen = sink.events;
            offThread = sink.offThread;
            for (const EngineEvent& event : seen)
                QCOMPARE(event.callId, callId);
        }
        // The recorder callbacks are installed again, because installCallCallbacks replaced them
        // and every later test reads the recorder.
        m_engine->setCallStateCallback(&recordCallState);
        m_engine->setCallIncomingCallback(&recordCallIncoming);
        m_engine->setDtmfDigitCallback(&recordDtmfDigit);
        m_engine->setCallHoldConfirmCallback(&recordCallHoldConfirm);
        m_engine->setCallEndReasonCallback(&recordCallEndReason);
        // The sink is detached from the queue before both leave scope.
        queue.setSink(nullptr);

        // Checked only after the restore above, so a failure here does not leave the phone's
        // callbacks installed for later tests.
        QVERIFY(!offThread);
        std::vector<int> states;
        // Only the states are compared. The loop inside the block already showed that every event
        // carries this call's identifier.
        for (const EngineEvent& event : seen)
            states.push_back(event.state);
        QCOMPARE(stateText(states), stateText(OutgoingConnected));
    }

    void incomingCallIsOfferedAnsweredAndEndedByTheCaller()
    {
        RtpSink sink;
        SippPeer caller(m_environment->work() + QStringLiteral("/sipp"));
        // The client calls Alice through the registrar. The rtpport argument gives its scenario
        // the sink's port for the call's media.
        QVERIFY(caller.startClient(QStringLiteral("uac-hangup.xml"),
                                   QStringLiteral("127.0.0.1:%1").arg(m_registrar->port()), Alice,
                                   {QStringLiteral("rtpport=%1").arg(sink.port())}));
        // An incoming call is recorded with an identifier above zero, so lastIncomingCall() > 0
        // means the engine has offered the call.
        QVERIFY2(recorder().waitFor([&] { return recorder().lastIncomingCall() > 0; }, 10000),
                 qPrintable(caller.errors()));
        const int callId = recorder().lastIncomingCall();
        QVERIFY2(recorder().incomingUri(callId).startsWith(QStringLiteral("sip:caller@127.0.0.1")),
                 qPrintable(recorder().incomingUri(callId)));

        // A 200 answers the call. The tests with 486, 603 and other codes show what answerCall
        // does for a refusal.
        m_engine->answerCall(callId, 200);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_CONNECTED, 5000));
        // Packets arriving at the sink after the answer show that media flows on the answered
        // call.
        QVERIFY(recorder().waitFor([&] { return sink.packets() > 10; }, 5000));
        // The caller's scenario hangs up on its own, so the end arrives with no release from this
        // side.
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(caller.waitForExit(5000), 0);
        // The incoming sequence has no calling or ringing states: offered (2), then the states up
        // to connected, then the end after the caller hangs up.
        QCOMPARE(stateText(recorder().statesOf(callId)), QStringLiteral("2,4,5,6"));
    }

    void callGoesOnWhileTheDefaultSinkChanges()
    {
        // A headset plugged in mid-call switches the running call's echo canceller out, speakers
        // switch it in again: the call's audio goes on throughout.
        const PulseAudioServer& sound = m_environment->sound();
        // The module indices are collected as each module loads, so the guard unloads exactly
        // those that loaded, even when a QVERIFY returns early.
        QStringList modules;
        // The guard runs on every exit, including a failed check. It sets the default sink back to
        // "spk", which the last switch in the loop below also selects, and unloads the added
        // sinks.
        auto restore = qScopeGuard([&] {
            sound.pactl({QStringLiteral("set-default-sink"), QStringLiteral("spk")});
            for (const QString& module : modules)
                sound.pactl({QStringLiteral("unload-module"), module});
        });
        for (const QString& form : {QStringLiteral("speaker"), QStringLiteral("headset")}) {
            // load-module prints the new module's index. The trimmed output is the argument that
            // unload-module needs later.
            const QString module =
                sound
                    .pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                            QStringLiteral("sink_name=") + form,
                            QStringLiteral("sink_properties=device.form_factor=") + form})
                    .trimmed();
            // Empty output means the module did not load. Nothing is then added to the list to
            // unload.
            QVERIFY(!module.isEmpty());
            modules << module;
        }

        // The call starts on speakers, with the canceller.
        sound.pactl({QStringLiteral("set-default-sink"), QStringLiteral("speaker")});
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);
        // The sink is switched three times: to the headset, back to the speaker, and finally to
        // "spk". After each switch, more than 25 further PCMU packets must reach the peer's sink
        // within 5 s.
        for (const QString& form :
             {QStringLiteral("headset"), QStringLiteral("speaker"), QStringLiteral("spk")}) {
            sound.pactl({QStringLiteral("set-default-sink"), form});
            // The baseline is taken after each switch, so only packets sent after it count.
            const int sent = sink.packetsOfType(0);
            QVERIFY2(recorder().waitFor([&] { return sink.packetsOfType(0) > sent + 25; }, 5000),
                     qPrintable(form));
        }
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
        QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));
    }

    void callStreamsAreThePhonesAndFollowItsVolume()
    {
        const PulseAudioServer& sound = m_environment->sound();
        // Finds the first stream whose process id is this test process's. It returns an empty
        // optional when there is none, and the checks below rely on that.
        const auto own = [](const QList<PulseAudioServer::Stream>& streams) {
            for (const PulseAudioServer::Stream& stream : streams)
                if (stream.processId() == QCoreApplication::applicationPid())
                    return std::optional(stream);
            return std::optional<PulseAudioServer::Stream>();
        };
        // The streams of an earlier call are gone.
        QTRY_VERIFY_WITH_TIMEOUT(!own(sound.playbackStreams()) && !own(sound.captureStreams()), 10000);
        // 65536 is PulseAudio's normal, full volume, here on each of the two channels. The devices
        // themselves must keep this value throughout the test.
        const QList<unsigned int> deviceVolumes{65536, 65536};
        QCOMPARE(sound.sinkVolumes(), deviceVolumes);
        CVolumeOutWave speaker(std::chrono::milliseconds(3000));
        CVolumeInXXX mic(std::chrono::milliseconds(3000));
        // Set with no call running: the call's streams get the levels when they come.
        speaker.setCurrentVolume(30000);
        mic.setCurrentVolume(40000);
        QVERIFY(speaker.isAvailable() && mic.isAvailable());

        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);
        // If any check below returns early, the guard still releases the call. On the normal path
        // it is dismissed, and the release and its end are checked explicitly.
        auto release = qScopeGuard([&] {
            m_engine->releaseCall(callId);
            recorder().waitForState(callId, QUARN_CALL_ENDED, 5000);
        });

        QTRY_VERIFY_WITH_TIMEOUT(own(sound.playbackStreams()) && own(sound.captureStreams()), 5000);
        // Both the playback and the capture stream must carry the phone's application name, icon
        // name and the "phone" media role.
        for (const auto& stream : {*own(sound.playbackStreams()), *own(sound.captureStreams())}) {
            QCOMPARE(stream.properties.value(QStringLiteral("application.name")).toString(),
                     QStringLiteral("Quarn"));
            QCOMPARE(stream.properties.value(QStringLiteral("application.icon_name")).toString(),
                     QStringLiteral("org.quarn.Quarn"));
            QCOMPARE(stream.properties.value(QStringLiteral("media.role")).toString(),
                     QStringLiteral("phone"));
        }
        const auto playback = [&] {
            // When the stream is missing, an empty volume list is returned instead of reading an
            // empty optional.
            return own(sound.playbackStreams()).value_or(PulseAudioServer::Stream{}).volumes;
        };
        const auto capture = [&] {
            return own(sound.captureStreams()).value_or(PulseAudioServer::Stream{}).volumes;
        };
        // count(30000) == size() means every channel holds 30000. The isEmpty() check is needed
        // because an empty list would pass the count test trivially (0 == 0).
        QTRY_VERIFY_WITH_TIMEOUT(!playback().isEmpty() && playback().count(30000) == playback().size(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!capture().isEmpty() && capture().count(40000) == capture().size(), 5000);
        // The slider moved during the call.
        speaker.setCurrentVolume(10000);
        // Moving the speaker slider during the call must reach the running playback stream.
        QTRY_VERIFY_WITH_TIMEOUT(playback().count(10000) == playback().size(), 5000);
        // The device volumes stay at 65536, so the slider acts on the phone's streams alone.
        QCOMPARE(sound.sinkVolumes(), deviceVolumes);
        QCOMPARE(sound.sourceVolumes(), deviceVolumes);

        release.dismiss();
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
    }

    void callerWhoGivesUpLeavesAMissedCall()
    {
        SippPeer caller(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(caller.startClient(QStringLiteral("uac-cancel.xml"),
                                   QStringLiteral("127.0.0.1:%1").arg(m_registrar->port()), Alice,
                                   {QStringLiteral("rtpport=%1").arg(freePort())}));
        QVERIFY(recorder().waitFor([&] { return recorder().lastIncomingCall() > 0; }, 10000));
        const int callId = recorder().lastIncomingCall();
        // The caller's cancel scenario gives up before any answer, so the call ends without
        // answerCall ever being called.
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(caller.waitForExit(5000), 0);
        // Offered and then ended, with nothing between: the sequence of a missed call.
        QCOMPARE(stateText(recorder().statesOf(callId)), QStringLiteral("2,6"));
    }

    void secondCallFromTheSameCallerIsTheEnginesToOffer()
    {
        // Two calls at once from one address, through the registrar: liblinphone would refuse the
        // second itself as a duplicate; it is offered like any other, for the phone to decide.
        SippPeer caller(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(caller.startClient(QStringLiteral("uac-refused.xml"),
                                   QStringLiteral("127.0.0.1:%1").arg(m_registrar->port()), Alice,
                                   {QStringLiteral("rtpport=%1").arg(freePort())}, 2));
        std::vector<int> offered;
        QVERIFY2(recorder().waitFor(
                     [&] {
                         // The list is rebuilt from all recorded events on each poll, so a
                         // repeated check never counts an offer twice.
                         offered.clear();
                         for (const Recorder::Event& event : recorder().events())
                             if (event.kind == Recorder::Kind::Incoming)
                                 offered.push_back(event.id);
                         return offered.size() == 2;
                     },
                     10000),
                 qPrintable(caller.errors()));
        // Both offers carry the same caller URI, so the engine cannot have told them apart by
        // address.
        QCOMPARE(recorder().incomingUri(offered[0]), recorder().incomingUri(offered[1]));
        // Both wait for the phone's answer: neither was ended behind its back.
        QTest::qWait(500);
        QCOMPARE(stateText(recorder().statesOf(offered[1])), QStringLiteral("2"));
        for (int callId : offered)
            m_engine->answerCall(callId, 486);
        QCOMPARE(caller.waitForExit(10000), 0);
        // The phone's own refusals are no news to it.
        for (int callId : offered)
            QVERIFY(recorder().endReasonsOf(callId).empty());
        QVERIFY(recorder().waitForState(offered[1], QUARN_CALL_ENDED, 5000));
    }

    void incomingCallDeclinedWithTheGivenStatus_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sent");
        QTest::newRow("busy") << 486 << 486;
        QTest::newRow("declined") << 603 << 603;
        // Not a final answer: the call is declined, never left half answered.
        QTest::newRow("zero") << 0 << 603;
        QTest::newRow("provisional") << 180 << 603;
        QTest::newRow("beyond 699") << 700 << 603;
        QTest::newRow("negative") << -486 << 603;
    }

    void incomingCallDeclinedWithTheGivenStatus()
    {
        QFETCH(int, code);
        QFETCH(int, sent);
        SippPeer caller(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(caller.startClient(QStringLiteral("uac-refused.xml"),
                                   QStringLiteral("127.0.0.1:%1").arg(m_registrar->port()), Alice,
                                   {QStringLiteral("rtpport=%1").arg(freePort())}));
        QVERIFY(recorder().waitFor([&] { return recorder().lastIncomingCall() > 0; }, 10000));
        const int callId = recorder().lastIncomingCall();
        // The code goes to the engine as fetched, negative or out of range included.
        m_engine->answerCall(callId, code);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(caller.waitForExit(5000), 0);
        QCOMPARE(stateText(recorder().statesOf(callId)), QStringLiteral("2,6"));
        // The status line ends with a space, so a code such as 6030 in another part of the log
        // cannot match by accident.
        QVERIFY2(caller.messages().contains(QStringLiteral("SIP/2.0 %1 ").arg(sent)),
                 qPrintable(caller.messages()));
    }

    void exportCalledFromInsideACallbackRunsAtOnce()
    {
        // The engine calls back on its own thread; an export made there must not wait for itself.
        engineForCallbacks = m_engine;
        m_engine->setCallIncomingCallback(&refuseAtOnce);
        SippPeer caller(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(caller.startClient(QStringLiteral("uac-refused.xml"),
                                   QStringLiteral("127.0.0.1:%1").arg(m_registrar->port()), Alice,
                                   {QStringLiteral("rtpport=%1").arg(freePort())}));
        // The results are kept in variables instead of QVERIFY, so the recorder's incoming
        // callback is restored on the next line even when a wait fails.
        const bool offered = recorder().waitFor([&] { return recorder().lastIncomingCall() > 0; }, 10000);
        const int exitCode = caller.waitForExit(10000);
        m_engine->setCallIncomingCallback(&recordCallIncoming);
        QVERIFY(offered);
        QCOMPARE(exitCode, 0);
        // The refusal given inside the callback must still end the call that was offered.
        QVERIFY(recorder().waitForState(recorder().lastIncomingCall(), QUARN_CALL_ENDED, 5000));
    }

    void throwingCallbackLosesOnlyItsOwnReport()
    {
        // An exception from the phone's callback must not cross liblinphone's C frames and end the
        // process: the call goes on and the later states still arrive.
        m_engine->setCallStateCallback(&throwWhileRinging);
        // The guard restores the recorder's state callback on every exit, failed checks included.
        const auto restore = qScopeGuard([&] { m_engine->setCallStateCallback(&recordCallState); });
        const int callId = placeAndHangUp();
        QVERIFY(callId > 0);
        // The full sequence is expected because throwWhileRinging records the ringing state before
        // it throws.
        QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));
    }

    void busyPeerEndsTheCall()
    {
        SippPeer peer(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(peer.startServer(QStringLiteral("uas-busy.xml")));
        // The INVITE goes straight to the peer's port. The busy scenario refuses the call without
        // ringing.
        const int callId = m_engine->makeCall(m_accountId, peerUri(peer));
        QVERIFY(callId > 0);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(peer.waitForExit(5000), 0);
        // Only calling (1) and the end (6): the busy answer comes before any ringing.
        QCOMPARE(stateText(recorder().statesOf(callId)), QStringLiteral("1,6"));
        // Why, before the end, for the phone's words.
        QCOMPARE(recorder().endReasonsOf(callId), std::vector<int>{486});
        QVERIFY(recorder().endReasonsBeforeEnd(callId));
        // The phone sounds the busy tone; the engine adds none of its own (liblinphone's would play
        // for three seconds from the end).
        QElapsedTimer silent;
        silent.start();
        // For 1.5 s after the end, polled every 100 ms, this process may have no playing stream. A
        // single poll that sees one fails the test.
        while (silent.elapsed() < 1500) {
            QCOMPARE(ownPlayingStreams(), 0);
            QTest::qWait(100);
        }
    }

    void callToAnUnknownUserEnds()
    {
        // The registrar answers 404: nobody of that name is registered.
        const int callId = m_engine->makeCall(
            m_accountId, QStringLiteral("sip:nobody@127.0.0.1:%1").arg(m_registrar->port()));
        QVERIFY(callId > 0);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(stateText(recorder().statesOf(callId)), QStringLiteral("1,6"));
        // The registrar's 404 reaches the phone as the one end reason.
        QCOMPARE(recorder().endReasonsOf(callId), std::vector<int>{404});
    }

    void ringbackWhileTheFarEndRings()
    {
        // A 180 without early media: the caller hears the ringback, a stream of the phone's own,
        // until the far end answers.
        QTRY_COMPARE_WITH_TIMEOUT(ownPlayingStreams(), 0, 10000);
        RtpSink sink;
        SippPeer peer(m_environment->work() + QStringLiteral("/sipp"));
        // The -d value lengthens the scenario's pause, so the peer rings for about 4 s before it
        // answers.
        QVERIFY(peer.startServer(QStringLiteral("uas-answer.xml"),
                                 {QStringLiteral("rtpport=%1").arg(sink.port()), QStringLiteral("codec=0"),
                                  QStringLiteral("codecname=PCMU")},
                                 {QStringLiteral("-d"), QStringLiteral("4000")}));
        const int callId = m_engine->makeCall(m_accountId, peerUri(peer));
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_RINGING, 5000));
        // One playing stream of this process within 3 s while the call rings: the ringback.
        QTRY_COMPARE_WITH_TIMEOUT(ownPlayingStreams(), 1, 3000);
        // The last recorded state is still ringing, so the stream counted above played before the
        // answer.
        QVERIFY(recorder().statesOf(callId).back() == QUARN_CALL_RINGING); // still ringing
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_CONNECTED, 10000));
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer.waitForExit(5000), 0);
    }

    void farEndThatSendsNothingIsNoticed()
    {
        // The far end answers and then sends no media at all, as one that vanished mid-call.
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);
        QElapsedTimer connected;
        connected.start();
        // The peer answers and then sends nothing. Up to 20 s are allowed for the engine to
        // notice, and the elapsed time is printed.
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 20000));
        qInfo("no media noticed after %lld ms", static_cast<long long>(connected.elapsed()));
        // The only end reason is lost media. The next check requires it to arrive before the end
        // state.
        QCOMPARE(recorder().endReasonsOf(callId), std::vector<int>{QUARN_CALL_END_MEDIA_LOST});
        QVERIFY(recorder().endReasonsBeforeEnd(callId));
        // The exit code is not checked here. The engine ended the call, not the peer's scenario.
        peer->waitForExit(5000);
    }

    void callOnAnAccountTheEngineDoesNotHaveIsNotPlaced()
    {
        // Another account's call would go out as someone else.
        QCOMPARE(m_engine->makeCall(m_accountId + 1, QStringLiteral("sip:peer@127.0.0.1:%1").arg(freePort())),
                 -1);
        QTest::qWait(200);
        // Not even a start and an end may be reported: the call was never created.
        QVERIFY(recorder().events().empty());
    }

    void ringingCallCancelledByUs()
    {
        SippPeer peer(m_environment->work() + QStringLiteral("/sipp"));
        // The ring scenario never answers, so the call stays ringing until it is released.
        QVERIFY(peer.startServer(QStringLiteral("uas-ring.xml")));
        const int callId = m_engine->makeCall(m_accountId, peerUri(peer));
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_RINGING, 10000));
        // Releasing a ringing call cancels it: the sequence is calling, ringing and the end, with
        // no answer.
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(peer.waitForExit(5000), 0);
        QCOMPARE(stateText(recorder().statesOf(callId)), QStringLiteral("1,3,6"));
    }

    void holdAndRetrieveRenegotiateTheDirection()
    {
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);

        m_engine->holdCall(callId);
        // Exactly one hold confirmation: the hold re-INVITE was answered.
        QVERIFY(recorder().waitFor([&] { return recorder().holdConfirmations(callId) == 1; }, 5000));
        // The peer's log shows that the engine offered sendonly media, the hold direction.
        QVERIFY(peer->messages().contains(QLatin1String("a=sendonly")));

        m_engine->retrieveCall(callId);
        // The retrieving re-INVITE offers both directions again; the peer answers it.
        QVERIFY(recorder().waitFor(
            [&] {
                const QString log = peer->messages();
                // The search for "a=sendrecv" starts at the first "a=sendonly", so the sendrecv of
                // the initial offer does not count. Only the retrieving re-INVITE, which comes
                // after the hold, can match.
                return log.indexOf(QLatin1String("a=sendrecv"), log.indexOf(QLatin1String("a=sendonly"))) > 0;
            },
            5000));
        // Packets from before the hold are discarded, so the count below shows media after the
        // retrieve.
        sink.reset();
        QVERIFY(recorder().waitFor([&] { return sink.packets() > 10; }, 5000));

        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
        QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));
    }

    void dtmfDigitsReachThePeer_data()
    {
        QTest::addColumn<int>("spacingMs");
        // Four digits 400 ms apart go out one at a time. With 0 they are handed over together in a
        // single string.
        QTest::newRow("one at a time") << 400;
        // Faster than a digit lasts on the wire: the later ones wait their turn.
        QTest::newRow("close together") << 40;
        QTest::newRow("all at once") << 0;
    }

    void dtmfDigitsReachThePeer()
    {
        QFETCH(int, spacingMs);
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);
        if (spacingMs == 0) {
            m_engine->dialDtmf(callId, QStringLiteral("15#9"), 1);
        } else {
            for (const char* digit : {"1", "5", "#", "9"}) {
                m_engine->dialDtmf(callId, QString::fromLatin1(digit), 1);
                QTest::qWait(spacingMs);
            }
        }
        // The peer must receive exactly "15#9", in order, with nothing dropped or repeated. When
        // it does not, the digits received are printed.
        QVERIFY2(recorder().waitFor([&] { return sink.digits() == QLatin1String("15#9"); }, 5000),
                 qPrintable(sink.digits()));
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
    }

    void dtmfDigitsWaitForTheMedia_data()
    {
        // The re-INVITE under way when the digits are typed, if any.
        QTest::addColumn<QString>("reInvite");
        QTest::newRow("typed before the answer") << QString();
        QTest::newRow("typed while the call is retrieved") << QStringLiteral("retrieve");
        QTest::newRow("typed while the call is put on hold") << QStringLiteral("hold");
    }

    void dtmfDigitsWaitForTheMedia()
    {
        QFETCH(QString, reInvite);
        RtpSink sink;
        // A peer that rings a while before it answers.
        auto peer = std::make_unique<SippPeer>(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(peer->startServer(QStringLiteral("uas-answer.xml"),
                                  {QStringLiteral("rtpport=%1").arg(sink.port()), QStringLiteral("codec=0"),
                                   QStringLiteral("codecname=PCMU")},
                                  {QStringLiteral("-d"), QStringLiteral("1000")}));
        int callId = -1;
        // For "retrieve" the hold is confirmed first, so the digits are typed while the retrieving
        // re-INVITE is under way. For "hold" they are typed right after holdCall, during the hold
        // re-INVITE.
        if (!reInvite.isEmpty()) {
            callId = connectTo(*peer);
            QVERIFY(callId > 0);
            m_engine->holdCall(callId);
            if (reInvite == QLatin1String("retrieve")) {
                QVERIFY(recorder().waitFor([&] { return recorder().holdConfirmations(callId) == 1; }, 5000));
                m_engine->retrieveCall(callId);
            }
        } else {
            // The digits are typed while the peer rings. They must arrive once it answers, about 1
            // s later.
            callId = m_engine->makeCall(m_accountId, peerUri(*peer));
            QVERIFY(recorder().waitForState(callId, QUARN_CALL_RINGING, 5000));
        }
        m_engine->dialDtmf(callId, QStringLiteral("42"), 1);
        // The wait allows 10 s, which covers both the ringing and any re-INVITE.
        QVERIFY2(recorder().waitFor([&] { return sink.digits() == QLatin1String("42"); }, 10000),
                 qPrintable(sink.digits()));
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
    }

    void echoingPeerReturnsTheDigitsToTheEngine()
    {
        // SIPp echoes every RTP packet, telephone events included: the engine reports them back.
        const quint16 echoPort = freePort() & ~1;
        SippPeer peer(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(peer.startServer(
            QStringLiteral("uas-answer.xml"),
            {QStringLiteral("rtpport=%1").arg(echoPort), QStringLiteral("codec=0"),
             QStringLiteral("codecname=PCMU")},
            {QStringLiteral("-rtp_echo"), QStringLiteral("-mp"), QString::number(echoPort)}));
        const int callId = connectTo(peer);
        QVERIFY(callId > 0);
        m_engine->dialDtmf(callId, QStringLiteral("7"), 1);
        QVERIFY(recorder().waitFor(
            [&] {
                const auto events = recorder().events();
                // The echoed event must come back as a reported digit '7' for this very call.
                return std::any_of(events.begin(), events.end(), [&](const Recorder::Event& e) {
                    return e.kind == Recorder::Kind::Dtmf && e.id == callId && e.value == '7';
                });
            },
            5000));
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer.waitForExit(5000), 0);
    }

    void blindTransferSendsReferAndEndsTheCall()
    {
        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);
        // The REFER target is reached through the registrar. The call must end once the transfer
        // has been sent.
        m_engine->xferCall(callId, QStringLiteral("sip:carol@127.0.0.1:%1").arg(m_registrar->port()));
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(peer->waitForExit(5000), 0);
        const QString log = peer->messages();
        QVERIFY(log.contains(QLatin1String("REFER sip:")));
        // The pattern allows spaces after "Refer-To:" and an optional "<". The dots are escaped,
        // so they match only literal dots.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("Refer-To: *<?sip:carol@127\\.0\\.0\\.1:%1").arg(m_registrar->port()))
                     .match(log)
                     .hasMatch(),
                 qPrintable(log));
        // The transferring call still reports the full sequence, ending normally.
        QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));
    }

    void refusedActionDoesNotHoldBackTheHangUp_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("hold") << QStringLiteral("hold");
        QTest::newRow("transfer") << QStringLiteral("transfer");
    }

    void refusedActionDoesNotHoldBackTheHangUp()
    {
        // liblinphone refuses to hold or transfer a call that is still ringing.
        QFETCH(QString, action);
        SippPeer peer(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(peer.startServer(QStringLiteral("uas-ring.xml")));
        const int callId = m_engine->makeCall(m_accountId, peerUri(peer));
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_RINGING, 10000));
        // The action is asked for while the call still rings, and the release follows at once,
        // without waiting for the action.
        if (action == QLatin1String("hold"))
            m_engine->holdCall(callId);
        else
            m_engine->xferCall(callId, QStringLiteral("sip:carol@127.0.0.1:%1").arg(m_registrar->port()));
        m_engine->releaseCall(callId);
        // Well within the time a waiting action would have held the hang-up back.
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 3000));
        QCOMPARE(peer.waitForExit(5000), 0);
        // Neither a hold nor a transfer may have added a state.
        QCOMPARE(stateText(recorder().statesOf(callId)), QStringLiteral("1,3,6"));
    }

    // A far end (bob) that answers the call and then asks, with a REFER, that it be transferred to
    // carol. Returns the answered call's identifier, or -1.
    int callTransferringFarEnd(SippPeer& bob, const RtpSink& bobSink, const QString& referTo)
    {
        // The scenario answers and then sends a REFER naming referTo. The value is passed as
        // given, so callers add "<>" themselves or pass malformed text on purpose.
        if (!bob.startServer(
                QStringLiteral("uas-refer.xml"),
                {QStringLiteral("rtpport=%1").arg(bobSink.port()), QStringLiteral("referto=") + referTo}))
            return -1;
        // This returns -1 when the scenario did not start or the call did not connect within 10 s.
        return connectTo(bob);
    }

    // The far end heard `status` for its REFER; the call goes on untouched (no leg, no hold) and ends
    // as soon as it is released. Empty when so, else what went wrong.
    QString refusedAndUntouched(SippPeer& bob, int callId, int status)
    {
        // The status line ends with a space, so only that exact code matches.
        const QString refused = QStringLiteral("SIP/2.0 %1 ").arg(status);
        if (!recorder().waitFor([&] { return bob.messages().contains(refused); }, 5000))
            return QStringLiteral("no %1: ").arg(status) + bob.messages();
        // The half-second pause gives a late hold or a transfer leg time to show up before the
        // release.
        QTest::qWait(500);
        if (!releasePromptly(callId) || bob.waitForExit(5000) != 0)
            return QStringLiteral("the call did not end: ") + bob.errors();
        // "a=sendonly" in the far end's log means the engine put the call on hold.
        if (bob.messages().contains(QLatin1String("a=sendonly")))
            return QStringLiteral("the call was held");
        // Any event for another identifier means a transfer leg was started or reported.
        for (const Recorder::Event& e : recorder().events()) {
            if (e.id != callId)
                return QStringLiteral("another call was reported: %1").arg(e.id);
        }
        if (stateText(recorder().statesOf(callId)) != stateText(OutgoingConnected))
            return QStringLiteral("states ") + stateText(recorder().statesOf(callId));
        // An empty result means every check held. Callers test it with isEmpty() and print the
        // text otherwise.
        return {};
    }

    void farEndTransferWaitsForTheUsersYes_data()
    {
        QTest::addColumn<int>("lines");
        // 4 lines is the count that the guard and callsBeyondTheLimitAreRefused restore, so this
        // row runs on the engine as it stands.
        QTest::newRow("lines to spare") << 4;
        // The transferred call is the only one allowed: the leg replaces it.
        QTest::newRow("every line in use") << 1;
    }

    void farEndTransferWaitsForTheUsersYes()
    {
        QFETCH(int, lines);
        // Only the one-line row restarts the engine. A failed restart ends the test before any
        // call is placed.
        if (lines != 4)
            QVERIFY(restartEngine(lines));
        // The guard brings back 4 lines on every exit, failed checks included.
        const auto restore = qScopeGuard([&] {
            if (lines != 4)
                restartEngine(4);
        });
        // With the recorder as the transfer callback, the REFER is reported and nobody says yes
        // until the test does.
        m_engine->setTransferRequestCallback(&recordTransferRequest);
        RtpSink carolSink;
        auto carol = answeringPeer(carolSink);
        QVERIFY(carol);
        RtpSink bobSink;
        SippPeer bob(m_environment->work() + QStringLiteral("/sipp"));
        // The target names the answering peer's own port under the user "carol", and the Refer-To
        // carries it in "<>".
        const QString target = peerUri(*carol, QStringLiteral("carol"));
        const int callId = callTransferringFarEnd(bob, bobSink, QStringLiteral("<%1>").arg(target));
        QVERIFY2(callId > 0, qPrintable(bob.errors()));

        // The phone hears the call and the target, and nothing is called while it has not answered.
        QVERIFY2(
            recorder().waitFor(
                [&] { return !recorder().textOf(Recorder::Kind::TransferRequest, callId).isEmpty(); }, 5000),
            qPrintable(bob.messages()));
        // The phone receives the target without the angle brackets.
        QCOMPARE(recorder().textOf(Recorder::Kind::TransferRequest, callId), target);
        // For 1.5 s without an answer: no INVITE to the target, and no 202 sent to the far end.
        QTest::qWait(1500);
        QVERIFY(!carol->messages().contains(QLatin1String("INVITE sip:carol@")));
        QVERIFY(!bob.messages().contains(QLatin1String("SIP/2.0 202 ")));
        // Until the yes, every event belongs to the transferred call.
        for (const Recorder::Event& e : recorder().events())
            QCOMPARE(e.id, callId);

        m_engine->answerTransferRequest(callId, true);
        // The transfer leg is a call of its own, reported from its start.
        const auto legId = [&] {
            for (const Recorder::Event& e : recorder().events()) {
                if (e.kind == Recorder::Kind::CallState && e.id != callId)
                    return e.id;
            }
            return -1;
        };
        QVERIFY2(recorder().waitFor([&] { return legId() > 0; }, 10000), qPrintable(bob.messages()));
        const int leg = legId();
        // The phone learns which call the leg was made for (its line is that call's line).
        QCOMPARE(m_engine->transferredCallOf(leg), callId);
        QCOMPARE(m_engine->transferredCallOf(callId), 0);
        QVERIFY(recorder().waitForState(leg, QUARN_CALL_CONNECTED, 10000));
        QVERIFY(recorder().waitFor([&] { return carolSink.packets() > 10; }, 5000));
        QVERIFY(carol->messages().contains(QLatin1String("INVITE sip:carol@")));
        // The 202 for the REFER is sent only after the yes.
        QVERIFY(bob.messages().contains(QLatin1String("SIP/2.0 202 ")));

        // The transferor leaves once the leg is up (it heard so in a NOTIFY).
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000));
        QCOMPARE(bob.waitForExit(5000), 0);
        m_engine->releaseCall(leg);
        QVERIFY(recorder().waitForState(leg, QUARN_CALL_ENDED, 5000));
        QCOMPARE(carol->waitForExit(5000), 0);
        // Both calls report the full outgoing sequence, each ending normally.
        QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));
        QCOMPARE(stateText(recorder().statesOf(leg)), stateText(OutgoingConnected));
    }

    void farEndTransferCallsNobodyWithoutAYes_data()
    {
        QTest::addColumn<QString>("answer");
        // A host that takes no transfer requests: every REFER is declined.
        QTest::newRow("nobody to ask") << "none";
        QTest::newRow("the user says no") << "no";
        QTest::newRow("the user says yes once the call ended") << "late yes";
    }

    void farEndTransferCallsNobodyWithoutAYes()
    {
        QFETCH(QString, answer);
        // The other rows install the recorder, so the request reaches the phone and waits for its
        // answer.
        if (answer != QLatin1String("none"))
            m_engine->setTransferRequestCallback(&recordTransferRequest);
        RtpSink carolSink;
        auto carol = answeringPeer(carolSink);
        QVERIFY(carol);
        RtpSink bobSink;
        SippPeer bob(m_environment->work() + QStringLiteral("/sipp"));
        const int callId = callTransferringFarEnd(
            bob, bobSink, QStringLiteral("<%1>").arg(peerUri(*carol, QStringLiteral("carol"))));
        QVERIFY2(callId > 0, qPrintable(bob.errors()));
        if (answer != QLatin1String("none"))
            QVERIFY(recorder().waitFor(
                [&] { return !recorder().textOf(Recorder::Kind::TransferRequest, callId).isEmpty(); }, 5000));
        // The call is released first and only then answered with yes. The yes is ignored: after
        // 1.5 s the sequence is unchanged.
        if (answer == QLatin1String("late yes")) {
            QVERIFY(releasePromptly(callId));
            m_engine->answerTransferRequest(callId, true);
            QTest::qWait(1500);
            QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));
        } else {
            if (answer == QLatin1String("no"))
                m_engine->answerTransferRequest(callId, false);
            // Both "none" and "no" must give 603 and leave the call untouched until it is
            // released.
            const QString failure = refusedAndUntouched(bob, callId, 603);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        // In every row the target was never called, and no event names another call.
        QVERIFY(!carol->messages().contains(QLatin1String("INVITE sip:carol@")));
        for (const Recorder::Event& e : recorder().events())
            QCOMPARE(e.id, callId);
    }

    void secondTransferRequestWhileTheFirstWaitsIsRefused()
    {
        m_engine->setTransferRequestCallback(&recordTransferRequest);
        RtpSink bobSink;
        SippPeer bob(m_environment->work() + QStringLiteral("/sipp"));
        // This scenario sends a second REFER while the first still waits for the phone's answer.
        QVERIFY(bob.startServer(QStringLiteral("uas-refer-twice.xml"),
                                {QStringLiteral("rtpport=%1").arg(bobSink.port()),
                                 QStringLiteral("referto=<sip:19005550100@127.0.0.1:%1>").arg(freePort())}));
        const int callId = connectTo(bob);
        QVERIFY2(callId > 0, qPrintable(bob.errors()));
        // The second REFER is refused with 491 while the first is pending.
        QVERIFY2(
            recorder().waitFor([&] { return bob.messages().contains(QLatin1String("SIP/2.0 491 ")); }, 5000),
            qPrintable(bob.messages()));
        // Only one transfer request reached the phone: the second was refused without asking.
        int asked = 0;
        for (const Recorder::Event& e : recorder().events())
            asked += e.kind == Recorder::Kind::TransferRequest ? 1 : 0;
        QCOMPARE(asked, 1);
        // The pending first request is then declined, which must send 603 with the call left
        // untouched.
        m_engine->answerTransferRequest(callId, false);
        const QString failure = refusedAndUntouched(bob, callId, 603);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void redirectIsNotFollowed()
    {
        // The callee answers 302 with another Contact: the attempt ends, the phone hears the target,
        // and no INVITE goes there.
        m_engine->setCallRedirectedCallback(&recordCallRedirected);
        RtpSink carolSink;
        auto carol = answeringPeer(carolSink);
        QVERIFY(carol);
        SippPeer mover(m_environment->work() + QStringLiteral("/sipp"));
        // The target uses the answering peer's port, so an INVITE that followed the redirect would
        // appear in that peer's log.
        const QString target = QStringLiteral("sip:19005550100@127.0.0.1:%1").arg(carol->port());
        QVERIFY(mover.startServer(QStringLiteral("uas-redirect.xml"),
                                  {QStringLiteral("contact=<%1>").arg(target)}));
        const int callId = m_engine->makeCall(m_accountId, peerUri(mover));
        QVERIFY(callId > 0);
        QVERIFY2(recorder().waitForState(callId, QUARN_CALL_ENDED, 10000), qPrintable(mover.messages()));
        QCOMPARE(mover.waitForExit(5000), 0);
        // The phone receives the Contact target of the 302.
        QCOMPARE(recorder().textOf(Recorder::Kind::Redirected, callId), target);
        // The one-second pause lets a late INVITE to the target show up before the check.
        QTest::qWait(1000);
        QVERIFY(!carol->messages().contains(QLatin1String("INVITE sip:")));
        for (const Recorder::Event& e : recorder().events())
            QCOMPARE(e.id, callId);
        // The attempt ends in state 6, the end state used throughout these tests.
        QCOMPARE(recorder().statesOf(callId).back(), 6);
    }

    void farEndTransferToAnUncallableTargetIsRefused_data()
    {
        QTest::addColumn<QString>("referTo");
        QTest::addColumn<int>("refusal");
        // The first five rows must be refused with 400 and the rest with 488, each before the
        // phone is asked.
        QTest::newRow("empty") << QString() << 400;
        QTest::newRow("not a URI") << QStringLiteral("not a uri") << 400;
        QTest::newRow("unknown scheme") << QStringLiteral("<http://127.0.0.1/carol>") << 400;
        QTest::newRow("tel") << QStringLiteral("<tel:+19005550100>") << 400; // belle-sip reads no address
        QTest::newRow("2 KB long")
            << QStringLiteral("<sip:%1@127.0.0.1>").arg(QString(2048, QLatin1Char('a'))) << 400;
        QTest::newRow("sips with no TLS transport") << QStringLiteral("<sips:carol@127.0.0.1:5061>") << 488;
        QTest::newRow("TLS transport") << QStringLiteral("<sip:carol@127.0.0.1:5061;transport=tls>") << 488;
        QTest::newRow("SCTP transport") << QStringLiteral("<sip:carol@127.0.0.1;transport=sctp>") << 488;
        QTest::newRow("IPv6 host") << QStringLiteral("<sip:carol@[::1]:5060>") << 488;
    }

    void farEndTransferToAnUncallableTargetIsRefused()
    {
        QFETCH(QString, referTo);
        QFETCH(int, refusal);
        // Refused before anyone is asked.
        m_engine->setTransferRequestCallback(&recordTransferRequest);
        RtpSink bobSink;
        SippPeer bob(m_environment->work() + QStringLiteral("/sipp"));
        const int callId = callTransferringFarEnd(bob, bobSink, referTo);
        QVERIFY2(callId > 0, qPrintable(bob.errors()));
        const QString failure = refusedAndUntouched(bob, callId, refusal);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // No transfer request text: the phone was never asked.
        QVERIFY(recorder().textOf(Recorder::Kind::TransferRequest, callId).isEmpty());
    }

    void farEndTransferToAnUnreachableTargetEndsEveryLeg()
    {
        m_engine->setTransferRequestCallback(&answerTransferAtOnce);
        // The target can be called but nobody listens there: the leg fails, and the referred call
        // still ends at once when released.
        RtpSink bobSink;
        SippPeer bob(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(bob.startServer(QStringLiteral("uas-refer.xml"),
                                {QStringLiteral("rtpport=%1").arg(bobSink.port()),
                                 QStringLiteral("referto=<sip:nobody@127.0.0.1:%1>").arg(freePort())}));
        const int callId = connectTo(bob);
        QVERIFY2(callId > 0, qPrintable(bob.errors()));
        // The set holds each other call identifier once, however many state events it has.
        const auto legs = [&] {
            std::set<int> ids;
            for (const Recorder::Event& e : recorder().events()) {
                if (e.kind == Recorder::Kind::CallState && e.id != callId)
                    ids.insert(e.id);
            }
            return ids;
        };
        QVERIFY2(recorder().waitFor([&] { return !legs().empty(); }, 10000), qPrintable(bob.messages()));
        // Every leg must reach the end state (6). The generous 40 s bound covers a leg that fails
        // only after retries.
        QVERIFY(recorder().waitFor(
            [&] {
                for (int leg : legs()) {
                    if (recorder().statesOf(leg).back() != 6)
                        return false;
                }
                return true;
            },
            40000));
        // As a person would, a moment after the leg failed: released at that very moment, liblinphone
        // sends its BYE twice, which this strict far end would count as a failure.
        QTest::qWait(1000);
        // The transferred call must still end within 3 s of its release.
        QVERIFY(releasePromptly(callId));
        QCOMPARE(bob.waitForExit(5000), 0);
        // Each leg began as an outgoing call: its sequence starts with calling (1).
        for (int leg : legs())
            QCOMPARE(stateText(recorder().statesOf(leg)).left(1), QStringLiteral("1"));
    }

    void conferenceOfTwoCalls_data()
    {
        QTest::addColumn<QString>("secondUser");
        QTest::addColumn<bool>("joined");
        // "other" gives the second call another user. "peer" gives both calls the same user on
        // different ports.
        QTest::newRow("two parties") << QStringLiteral("other") << true;
        // liblinphone's conference cannot tell apart far ends that differ only by their port: the
        // second call stays out (joined, its release once used the conference's freed mixer).
        QTest::newRow("the same party twice") << QStringLiteral("peer") << false;
    }

    void conferenceOfTwoCalls()
    {
        QFETCH(QString, secondUser);
        QFETCH(bool, joined);
        RtpSink firstSink, secondSink;
        auto first = answeringPeer(firstSink);
        auto second = answeringPeer(secondSink);
        QVERIFY(first && second);
        const int firstCall = connectTo(*first);
        QVERIFY(firstCall > 0);
        // As the phone does: the call already up is held while the second one connects.
        m_engine->holdCall(firstCall);
        // The first call's hold is confirmed before the second call is placed.
        QVERIFY(recorder().waitFor([&] { return recorder().holdConfirmations(firstCall) == 1; }, 5000));
        const int secondCall = connectTo(*second, secondUser);
        QVERIFY(secondCall > 0);

        // The first call is retrieved, then the second is asked to join it in a conference.
        m_engine->retrieveCall(firstCall);
        m_engine->callConference(secondCall);
        if (joined) {
            // Each peer is invited into the conference: the engine's contact then names a focus.
            QVERIFY(recorder().waitFor(
                [&] {
                    // "isfocus" in both far ends' logs means each was re-invited into the
                    // conference.
                    return first->messages().contains(QLatin1String("isfocus")) &&
                           second->messages().contains(QLatin1String("isfocus"));
                },
                10000));
            QTest::qWait(500);
            // The sinks are reset after a short pause, so only media sent after the join counts.
            // Each sink must then get more than 20 packets.
            firstSink.reset();
            secondSink.reset();
            QVERIFY(recorder().waitFor([&] { return firstSink.packets() > 20 && secondSink.packets() > 20; },
                                       5000));
        } else {
            // After 1.5 s the second far end was never re-invited into a conference.
            QTest::qWait(1500);
            QVERIFY(!second->messages().contains(QLatin1String("isfocus")));
        }

        // Both calls are released, and in either row both end with the full outgoing sequence.
        m_engine->releaseCall(firstCall);
        m_engine->releaseCall(secondCall);
        QVERIFY(recorder().waitForState(firstCall, QUARN_CALL_ENDED, 5000));
        QVERIFY(recorder().waitForState(secondCall, QUARN_CALL_ENDED, 5000));
        QCOMPARE(first->waitForExit(5000), 0);
        QCOMPARE(second->waitForExit(5000), 0);
        QCOMPARE(stateText(recorder().statesOf(firstCall)), stateText(OutgoingConnected));
        QCOMPARE(stateText(recorder().statesOf(secondCall)), stateText(OutgoingConnected));
    }

    void callsBeyondTheLimitAreRefused()
    {
        // Started for one call at a time, the engine places no second one.
        QVERIFY(restartEngine(1));

        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);
        // While the one line is busy, a second outgoing call gets -1 and is not placed.
        QCOMPARE(m_engine->makeCall(m_accountId, QStringLiteral("sip:other@127.0.0.1:%1").arg(freePort())),
                 -1);

        // A caller meanwhile is told the line is busy, and the phone still learns of the call: it
        // is offered and ends at once, a missed call.
        SippPeer caller(m_environment->work() + QStringLiteral("/sipp"));
        QVERIFY(caller.startClient(QStringLiteral("uac-refused.xml"),
                                   QStringLiteral("127.0.0.1:%1").arg(m_registrar->port()), Alice,
                                   {QStringLiteral("rtpport=%1").arg(freePort())}));
        QVERIFY(recorder().waitFor([&] { return recorder().lastIncomingCall() > 0; }, 10000));
        const int missed = recorder().lastIncomingCall();
        QVERIFY(recorder().waitForState(missed, QUARN_CALL_ENDED, 5000));
        QCOMPARE(caller.waitForExit(5000), 0);
        // The caller receives 486, while the phone still records the offer as a missed call
        // (offered, then ended).
        QVERIFY(caller.messages().contains(QLatin1String("SIP/2.0 486 ")));
        QCOMPARE(stateText(recorder().statesOf(missed)), QStringLiteral("2,6"));
        QVERIFY(recorder().incomingUri(missed).startsWith(QStringLiteral("sip:caller@127.0.0.1")));

        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);

        // The engine goes back to 4 lines for the tests that follow.
        QVERIFY(restartEngine(4));
    }

    void outOfRangeAccountValuesStillGiveWorkingCalls_data()
    {
        QTest::addColumn<int>("keepAlive");
        QTest::addColumn<int>("firstRtpPort");
        // The extreme int values for both the keep-alive and the first RTP port. The second row
        // pairs the smallest keep-alive with a port near the top of the range.
        QTest::newRow("largest values") << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
        QTest::newRow("smallest keep-alive, port near the top") << std::numeric_limits<int>::min() << 65530;
        QTest::newRow("port below the reserved range") << 86400 << 80;
    }

    void outOfRangeAccountValuesStillGiveWorkingCalls()
    {
        QFETCH(int, keepAlive);
        QFETCH(int, firstRtpPort);
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(m_registrar->port());
        // Each registration clears the recorder, replaces m_accountId and waits up to 10 s for a
        // 200.
        const auto registerWith = [&](int keep, int rtp) {
            recorder().clear();
            m_accountId = m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword,
                                                    QString(), 1, 300, rtp, keep, 1);
            return recorder().waitForRegistration(200, 10000);
        };
        QVERIFY(registerWith(keepAlive, firstRtpPort));

        RtpSink sink;
        auto peer = answeringPeer(sink);
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        // Kept in a variable rather than checked, so the call is released and the normal
        // registration restored before any check can return.
        const bool mediaFlowed = callId > 0 && recorder().waitFor([&] { return sink.packets() > 10; }, 5000);
        if (callId > 0) {
            m_engine->releaseCall(callId);
            recorder().waitForState(callId, QUARN_CALL_ENDED, 5000);
        }
        // The exit code is not checked. The offer is read from the log whatever the scenario's
        // result.
        peer->waitForExit(5000);
        const auto offer = QRegularExpression(QStringLiteral("m=audio (\\d+) ")).match(peer->messages());
        // Registers again with keep-alive 30 and the usual first port, so later tests use the
        // account as initTestCase set it up.
        const bool restored = registerWith(30, m_firstRtpPort);

        QVERIFY(mediaFlowed);
        QVERIFY(offer.hasMatch());
        // Outside 1024-65515 the first port means "any": the offer holds a port the system gave.
        const int port = offer.captured(1).toInt();
        // For example, 65530 is above 65515, so the port is left to the system. Any offered port
        // from 1024 to 65535 passes.
        QVERIFY2(port >= 1024 && port <= 65535, qPrintable(offer.captured(1)));
        QVERIFY(restored);
    }

    void offerFollowsTheCodecPriorities_data()
    {
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QList<int>>("priorities");
        QTest::addColumn<QString>("offered");

        QTest::newRow("PCMA first") << QStringList{QStringLiteral("PCMA/8000/1"),
                                                   QStringLiteral("PCMU/8000/1"),
                                                   QStringLiteral("G729/8000/1"),
                                                   QStringLiteral("G723/8000/1")}
                                    << QList<int>{255, 254, 0, 0} << QStringLiteral("8 0 18");
        QTest::newRow("G.729 between")
            << QStringList{QStringLiteral("PCMU/8000/1"), QStringLiteral("G729/8000/1"),
                           QStringLiteral("PCMA/8000/1")}
            << QList<int>{255, 254, 0} << QStringLiteral("0 18 8");
    }

    void offerFollowsTheCodecPriorities()
    {
        QFETCH(QStringList, codecs);
        QFETCH(QList<int>, priorities);
        QFETCH(QString, offered);
        // The codecs and priorities are paired by index, and the settings stay in force after this
        // test.
        for (int i = 0; i < codecs.size(); ++i)
            m_engine->setCodecPriority(codecs[i], priorities[i]);

        QString messages;
        // The peer's messages are returned even though the call itself is released inside
        // placeAndHangUp.
        QVERIFY(placeAndHangUp(&messages) > 0);
        // Then only the telephone events, whose number is the engine's choice.
        const QString payloads = offeredPayloads(messages);
        // The offer must begin with the expected codecs and hold exactly four payload numbers
        // (three spaces). "8 0 18 N" passes, "8 0 18 4 N" does not.
        QVERIFY2(payloads.startsWith(offered + QLatin1Char(' ')) && payloads.count(QLatin1Char(' ')) == 3,
                 qPrintable(payloads));
    }

    void g729IsNegotiated()
    {
        // G.729 gets the top priority. The peer answers only with payload 18, named G729.
        m_engine->setCodecPriority(QStringLiteral("G729/8000/1"), 255);
        RtpSink sink;
        auto peer = answeringPeer(sink, 18, QStringLiteral("G729"));
        QVERIFY(peer);
        const int callId = connectTo(*peer);
        QVERIFY(callId > 0);
        // More than ten G.729 packets must arrive, with none of PCMU (0) or PCMA (8).
        QVERIFY(recorder().waitFor([&] { return sink.packetsOfType(18) > 10; }, 5000));
        QCOMPARE(sink.packetsOfType(0) + sink.packetsOfType(8), 0);
        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, QUARN_CALL_ENDED, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
    }
};

QUARN_INTEGRATION_MAIN(EngineCallsTest)

#include "tst_engine_calls.moc"
