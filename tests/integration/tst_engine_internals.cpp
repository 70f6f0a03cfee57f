// The engine library's own rules, without a liblinphone core: the codec offer it builds from the phone's
// priorities, its reading of the kernel's routing tables, the registration statuses, the rule for
// the call states the phone hears, the queue of call actions, the worker's cadence, the ranges
// of the account's values and which sinks need the echo canceller.
#include "AccountSettings.h"
#include "ActionQueue.h"
#include "Cadence.h"
#include "CallStateRule.h"
#include "CodecOrder.h"
#include "DefaultRoute.h"
#include "EchoNeed.h"
#include "RegistrationStatus.h"
#include "SilenceLead.h"
#include "StartSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <pulse/def.h>

// Each slot drives one helper with inputs from its data table and compares the result with the
// values written there; only the silence tests touch the file system.
class EngineInternalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ordersCodecsByTheirLastPriority_data()
    {
        // Each string is "name/rate/channels=priority", and the set calls are made in list order,
        // so a codec named twice keeps its last priority.
        QTest::addColumn<QStringList>("calls"); // "codec=priority", in call order
        QTest::addColumn<QStringList>("offered");

        // In the defaults, G729 leads at 255 and PCMU and PCMA follow in naming order at 0, so a
        // priority of 0 still offers a codec; G723 is not in the available list and is never
        // offered.
        const QStringList defaults{QStringLiteral("G729/8000/1=255"), QStringLiteral("G723/8000/1=0"),
                                   QStringLiteral("PCMU/8000/1=0"), QStringLiteral("PCMA/8000/1=0")};
        QTest::newRow("defaults only")
            << defaults
            << QStringList{QStringLiteral("G729/8000/1"), QStringLiteral("PCMU/8000/1"),
                           QStringLiteral("PCMA/8000/1")};
        // The later calls overwrite the defaults: PCMU at 255, PCMA at 254 and G729 at 0 give
        // PCMU, PCMA, G729.
        QTest::newRow("file ranks PCMU, PCMA and lowers G.729")
            << defaults + QStringList{QStringLiteral("PCMU/8000/1=255"), QStringLiteral("PCMA/8000/1=254"),
                                      QStringLiteral("G729/8000/1=0")}
            << QStringList{QStringLiteral("PCMU/8000/1"), QStringLiteral("PCMA/8000/1"),
                           QStringLiteral("G729/8000/1")};
        // PCMA rises to 255 and ties with G729; G729 was named first, so it stays ahead, and PCMU
        // at 0 comes last.
        QTest::newRow("equal priorities keep the first naming order")
            << defaults + QStringList{QStringLiteral("PCMA/8000/1=255")}
            << QStringList{QStringLiteral("G729/8000/1"), QStringLiteral("PCMA/8000/1"),
                           QStringLiteral("PCMU/8000/1")};
        // "pcmu" and "PCMU" are one codec, so its priority ends at 9; "PCMA/8000" without a
        // channel count still matches PCMA/8000/1 and ranks second with 5.
        QTest::newRow("names differ in case only")
            << QStringList{QStringLiteral("pcmu/8000/1=1"), QStringLiteral("PCMU/8000/1=9"),
                           QStringLiteral("PCMA/8000=5")}
            << QStringList{QStringLiteral("PCMU/8000/1"), QStringLiteral("PCMA/8000/1")};
        // Entries without a rate, without a name, or with a rate that is not a number are dropped,
        // and only PCMA/8000/1=3 counts. In no row is opus named, and it is never offered.
        QTest::newRow("malformed names are ignored")
            << QStringList{QStringLiteral("PCMU=255"), QStringLiteral("/8000/1=255"),
                           QStringLiteral("PCMA/x/1=255"), QStringLiteral("PCMA/8000/1=3")}
            << QStringList{QStringLiteral("PCMA/8000/1")};
    }

    void ordersCodecsByTheirLastPriority()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, offered);
        CodecOrder order;
        for (const QString& call : calls) {
            // Split at the last '=', so the name is everything before it and the priority
            // everything after; a priority that is not a number reads as 0 through toInt.
            const auto split = call.lastIndexOf(QLatin1Char('='));
            order.set(call.left(split).toStdString(), call.mid(split + 1).toInt());
        }
        // Stands for the codecs a core would list; offer() answers with indices into this order,
        // which are mapped back to names below.
        const QStringList available{QStringLiteral("PCMU/8000/1"), QStringLiteral("telephone-event/8000/1"),
                                    QStringLiteral("PCMA/8000/1"), QStringLiteral("G729/8000/1"),
                                    QStringLiteral("opus/48000/2")};
        std::vector<CodecOrder::Codec> codecs;
        for (const QString& text : available) {
            CodecOrder::Codec codec;
            // Each available text must parse, or the offer would be built from fewer codecs than
            // listed.
            QVERIFY(CodecOrder::parse(text.toStdString(), codec));
            codecs.push_back(codec);
        }
        QStringList offer;
        for (std::size_t index : order.offer(codecs))
            offer << available.at(static_cast<qsizetype>(index));
        // The telephone events carry the DTMF: they follow the named codecs in every offer.
        QCOMPARE(offer, offered + QStringList{QStringLiteral("telephone-event/8000/1")});
    }

    // Rows give the kernel's IPv4 routing table with its header, its IPv6 table, and whether
    // either shows a usable default route.
    void findsTheDefaultRoute_data()
    {
        const QString header = QStringLiteral(
            "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
        QTest::addColumn<QString>("ipv4");
        QTest::addColumn<QString>("ipv6");
        QTest::addColumn<bool>("found");

        // Destination and mask both all zeros, with a gateway and flags that include the up bit: a
        // usable default route.
        QTest::newRow("IPv4 default via a gateway")
            << header + QStringLiteral("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n")
            << QString() << true;
        // A non-zero destination and mask cover one network only, which is no default route.
        QTest::newRow("IPv4 local network only")
            << header + QStringLiteral("eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n")
            << QString() << false;
        // Same as the first row except that its flags lack the 0001 (up) bit, so the route does
        // not count.
        QTest::newRow("default route that is down")
            << header + QStringLiteral("eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n")
            << QString() << false;
        // The IPv6 table has no header; an all-zero destination of prefix length 00 with a next
        // hop on eth0 counts as a default.
        QTest::newRow("IPv6 default")
            << header
            << QStringLiteral(
                   "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                   "fe800000000000000000000000000001 00000400 00000001 00000000 00000003     eth0\n")
            << true;
        // An all-zero destination alone is not enough: this entry on lo, with the metric and flags
        // shown, is the unreachable placeholder and must not count.
        QTest::newRow("IPv6 unreachable placeholder on loopback")
            << header
            << QStringLiteral(
                   "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                   "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n")
            << false;
        // Both tables empty, without even a header, must give false rather than fail.
        QTest::newRow("empty tables") << QString() << QString() << false;
    }

    void findsTheDefaultRoute()
    {
        QFETCH(QString, ipv4);
        QFETCH(QString, ipv6);
        QFETCH(bool, found);
        // True when either table holds a default route; each row fills only one of them.
        QCOMPARE(DefaultRoute::inIpv4Table(ipv4.toStdString()) ||
                     DefaultRoute::inIpv6Table(ipv6.toStdString()),
                 found);
    }

    // Rows give the outcome liblinphone reported, its SIP code, whether the transport failed and
    // whether the network is up, together with the status the phone is told.
    void mapsRegistrationEvents_data()
    {
        using RegistrationStatus::Outcome;
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("sipCode");
        QTest::addColumn<bool>("transportError");
        QTest::addColumn<bool>("networkUp");
        QTest::addColumn<int>("status");
        QTest::newRow("registered") << Outcome::Registered << 200 << false << true << 200;
        QTest::newRow("refused by the registrar") << Outcome::Failed << 403 << false << true << 403;
        // A failure with no SIP code becomes 503 when the transport failed and 408 when nothing
        // answered.
        QTest::newRow("connection refused") << Outcome::Failed << 0 << true << true << 503;
        QTest::newRow("no answer at all") << Outcome::Failed << 0 << false << true << 408;
        // A missing network overrides everything: even a 401 from the registrar is told as 503.
        QTest::newRow("any failure without a network") << Outcome::Failed << 401 << false << false << 503;
        // 0 means the phone is told nothing.
        QTest::newRow("progress or cleared: nothing") << Outcome::Other << 0 << false << true << 0;
    }

    void mapsRegistrationEvents()
    {
        QFETCH(RegistrationStatus::Outcome, outcome);
        QFETCH(int, sipCode);
        QFETCH(bool, transportError);
        QFETCH(bool, networkUp);
        QFETCH(int, status);
        QCOMPARE(RegistrationStatus::forOutcome(outcome, sipCode, transportError, networkUp), status);
    }

    void tellsEachCallStateOnceInRisingOrder_data()
    {
        // States are carried as ints in the table and cast back in the test; phoneState maps each
        // to the phone's number, with 0 meaning not told.
        QTest::addColumn<QList<int>>("liblinphoneStates");
        QTest::addColumn<QList<int>>("told");
        // Seven liblinphone states give five told states; states that map to a number already
        // told, or to a lower one, are swallowed by advance.
        QTest::newRow("connected call")
            << QList<int>{LinphoneCallStateOutgoingInit,    LinphoneCallStateOutgoingProgress,
                          LinphoneCallStateOutgoingRinging, LinphoneCallStateConnected,
                          LinphoneCallStateStreamsRunning,  LinphoneCallStateEnd,
                          LinphoneCallStateReleased}
            << QList<int>{1, 3, 4, 5, 6};
        // The ringing, early media, pause and resume states of this longer call add nothing beyond
        // the same five told states.
        QTest::newRow("early media after ringing, media restarting after a resume")
            << QList<int>{LinphoneCallStateOutgoingInit,
                          LinphoneCallStateOutgoingRinging,
                          LinphoneCallStateOutgoingEarlyMedia,
                          LinphoneCallStateConnected,
                          LinphoneCallStateStreamsRunning,
                          LinphoneCallStatePausing,
                          LinphoneCallStatePaused,
                          LinphoneCallStateResuming,
                          LinphoneCallStateStreamsRunning,
                          LinphoneCallStateError}
            << QList<int>{1, 3, 4, 5, 6};
        // Released alone still yields 6, so a call that skips End still reaches the last state.
        QTest::newRow("released without an end")
            << QList<int>{LinphoneCallStateOutgoingInit, LinphoneCallStateReleased} << QList<int>{1, 6};
    }

    void tellsEachCallStateOnceInRisingOrder()
    {
        QFETCH(QList<int>, liblinphoneStates);
        QFETCH(QList<int>, told);
        CallStateRule rule;
        QList<int> result;
        for (int state : liblinphoneStates) {
            const int phoneState = CallStateRule::phoneState(static_cast<LinphoneCallState>(state));
            // A state is told only when it maps to a number and advance accepts it, that is, when
            // it lies above every state told before.
            if (phoneState && rule.advance(phoneState))
                result << phoneState;
        }
        QCOMPARE(result, told);
    }

    void offeredCallIsNotOfferedAgain()
    {
        CallStateRule rule;
        // markTold records a state as already told, as for a call already offered; advance then
        // refuses that state, accepts only higher ones, and highestTold reports 4.
        rule.markTold(2);
        QVERIFY(!rule.advance(2));
        QVERIFY(rule.advance(4));
        QCOMPARE(rule.highestTold(), 4);
    }

    void runsCallActionsInOrderBehindASettlingCall()
    {
        using Condition = ActionQueue::CallCondition;
        // Every deadline lies 5 s after start and each runReady below passes start itself, so no
        // deadline has passed and only the calls' conditions decide.
        const auto start = ActionQueue::Clock::now();
        ActionQueue queue;
        QStringList ran;
        // Call 1 is settling and call 2 is ready; any other id, like 3, counts as Gone through
        // value()'s default.
        QMap<int, Condition> calls{{1, Condition::Settling}, {2, Condition::Ready}};
        const auto condition = [&](int callId) { return calls.value(callId, Condition::Gone); };
        queue.add(
            1, [&] { ran << QStringLiteral("hold 1"); }, start + std::chrono::seconds(5));
        queue.add(
            2, [&] { ran << QStringLiteral("hold 2"); }, start + std::chrono::seconds(5));
        queue.add(
            1, [&] { ran << QStringLiteral("hang up 1"); }, start + std::chrono::seconds(5));
        queue.add(
            3, [&] { ran << QStringLiteral("hang up 3"); }, start + std::chrono::seconds(5));

        // Call 1 is re-negotiating: both of its actions wait, the other call's goes; call 3 is gone.
        queue.runReady(start, condition);
        QCOMPARE(ran, QStringList{QStringLiteral("hold 2")});
        QVERIFY(!queue.empty());

        // Settled: its actions run in the order asked, each once, whatever liblinphone made of it.
        calls[1] = Condition::Ready;
        // Both of call 1's actions now run in one pass, in the order they were added, after the
        // action that ran before.
        queue.runReady(start, condition);
        QCOMPARE(ran, (QStringList{QStringLiteral("hold 2"), QStringLiteral("hold 1"),
                                   QStringLiteral("hang up 1")}));
        QVERIFY(queue.empty());
    }

    // A settling call's action waits only until its deadline: at 4 s it is held, and at exactly 5
    // s it runs though the call still settles, so a deadline counts as reached when equal.
    void triesAWaitingActionOnceItsTimeIsUp()
    {
        const auto start = ActionQueue::Clock::now();
        ActionQueue queue;
        int ran = 0;
        queue.add(
            1, [&] { ++ran; }, start + std::chrono::seconds(5));
        const auto settling = [](int) { return ActionQueue::CallCondition::Settling; };
        queue.runReady(start + std::chrono::seconds(4), settling);
        QCOMPARE(ran, 0);
        queue.runReady(start + std::chrono::seconds(5), settling);
        QCOMPARE(ran, 1);
        QVERIFY(queue.empty());
    }

    void actionAddedByAnActionWaitsForTheNextTurn()
    {
        // A hang-up can cause a callback in which the phone asks for another action.
        ActionQueue queue;
        int ran = 0;
        const auto ready = [](int) { return ActionQueue::CallCondition::Ready; };
        const auto now = ActionQueue::Clock::now();
        queue.add(
            1,
            [&] {
                ++ran;
                queue.add(
                    2, [&] { ++ran; }, now);
            },
            now);
        // A pass runs only the actions present when it began; the one added from inside waits, so
        // ran is 1 after this pass and reaches 2 only with the next.
        queue.runReady(now, ready);
        QCOMPARE(ran, 1);
        queue.runReady(now, ready);
        QCOMPARE(ran, 2);
    }

    void turnsFastOnlyWhileSomethingIsUnderWay()
    {
        // Each wait gives the length of the worker's next turn for the activity at that moment,
        // and idle, in-call and busy each get their own.
        Cadence cadence;
        const auto now = Cadence::Clock::now();
        QCOMPARE(cadence.wait(now, Cadence::Activity::Idle), Cadence::IdleTurn);
        QCOMPARE(cadence.wait(now, Cadence::Activity::InCall), Cadence::CallTurn);
        QCOMPARE(cadence.wait(now, Cadence::Activity::Busy), Cadence::FastTurn);
        // hurry marks a command at now; until AfterCommand has passed, turns are fast even when
        // idle. Halfway through, the turn is still fast, and at exactly AfterCommand it is back to
        // IdleTurn, so the end of the span is excluded.
        cadence.hurry(now);
        QCOMPARE(cadence.wait(now + Cadence::AfterCommand / 2, Cadence::Activity::Idle), Cadence::FastTurn);
        QCOMPARE(cadence.wait(now + Cadence::AfterCommand, Cadence::Activity::Idle), Cadence::IdleTurn);
        // A SIP message wakes the worker by itself: the turns serve timers only.
        cadence.sleepOnSockets(true);
        const auto later = now + Cadence::AfterCommand;
        QCOMPARE(cadence.wait(later, Cadence::Activity::Idle), Cadence::IdleTurnOnSockets);
        QCOMPARE(cadence.wait(later, Cadence::Activity::Busy), Cadence::CallTurn);
        QCOMPARE(cadence.wait(later, Cadence::Activity::InCall), Cadence::CallTurnOnSockets);
        cadence.hurry(later);
        QCOMPARE(cadence.wait(later, Cadence::Activity::Idle), Cadence::FastTurn);
    }

    void bringsAccountValuesIntoRange_data()
    {
        // Each pair is an asked value and the value the helper must give back, for keep-alive,
        // first RTP port and registration expiry.
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("keepSeconds");
        QTest::addColumn<int>("rtp");
        QTest::addColumn<int>("firstRtpPort");
        QTest::addColumn<int>("expiry");
        QTest::addColumn<int>("expirySeconds");
        const int most = std::numeric_limits<int>::max();
        const int least = std::numeric_limits<int>::min();
        QTest::newRow("usual") << 30 << 30 << 10000 << 10000 << 300 << 300;
        // Zero asks for nothing: keep-alive and port stay 0, and expiry falls back to 3600.
        QTest::newRow("none asked") << 0 << 0 << 0 << 0 << 0 << 3600;
        // Values above range are clamped for keep-alive (3600) and expiry (86400), but a port out
        // of range is refused with 0 instead of being moved.
        QTest::newRow("largest") << most << 3600 << most << 0 << most << 86400;
        QTest::newRow("smallest") << least << 0 << least << 0 << least << 3600;
        QTest::newRow("range edges") << 3600 << 3600 << 1024 << 1024 << 86400 << 86400;
        // One past each edge: keep-alive 3601 and expiry 86401 clamp to the edge, while a first
        // port of 65516 is refused, and the next row shows 65515 as the last one accepted.
        QTest::newRow("range would pass the last port") << 3601 << 3600 << 65516 << 0 << 86401 << 86400;
        QTest::newRow("last range that fits") << 1 << 1 << 65515 << 65515 << 1 << 1;
        // Negative values give 0 for keep-alive and 3600 for expiry; 1023 lies below 1024, the
        // lowest first port accepted, and is refused.
        QTest::newRow("reserved port") << -1 << 0 << 1023 << 0 << -1 << 3600;
    }

    void bringsAccountValuesIntoRange()
    {
        QFETCH(int, keep);
        QFETCH(int, keepSeconds);
        QFETCH(int, rtp);
        QFETCH(int, firstRtpPort);
        QFETCH(int, expiry);
        QFETCH(int, expirySeconds);
        QCOMPARE(AccountSettings::keepAliveSeconds(keep), keepSeconds);
        QCOMPARE(AccountSettings::firstRtpPortFor(rtp), firstRtpPort);
        QCOMPARE(AccountSettings::expirySeconds(expiry), expirySeconds);
    }

    void bringsStartValuesIntoRange_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("calls");
        QTest::addColumn<int>("sprt");
        QTest::addColumn<int>("sipPort");
        QTest::newRow("usual") << 6 << 6 << 5060 << 5060;
        // Zero or negative call counts fall back to 5, while a SIP port of 0 stays 0.
        QTest::newRow("none asked") << 0 << 5 << 0 << 0;
        QTest::newRow("largest") << std::numeric_limits<int>::max() << 64 << std::numeric_limits<int>::max()
                                 << 0;
        QTest::newRow("smallest") << std::numeric_limits<int>::min() << 5 << std::numeric_limits<int>::min()
                                  << 0;
        QTest::newRow("edges") << 64 << 64 << 65535 << 65535;
        // 65 calls clamp to 64, but port 65536 is refused with 0 rather than clamped.
        QTest::newRow("just beyond") << 65 << 64 << 65536 << 0;
    }

    void bringsStartValuesIntoRange()
    {
        QFETCH(int, size);
        QFETCH(int, calls);
        QFETCH(int, sprt);
        QFETCH(int, sipPort);
        QCOMPARE(StartSettings::callsFor(size), calls);
        QCOMPARE(StartSettings::sipPortFor(sprt), sipPort);
    }

    // Each row describes one sink as the sound server reports it: name, driver module, factory,
    // form factor and active port type, and whether calls through it need echo cancelling.
    void needsTheEchoCancellerOnlyForSpeakers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QString>("formFactor");
        QTest::addColumn<int>("portType");
        QTest::addColumn<bool>("needed");

        const QString card = QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo");
        const QString alsa = QStringLiteral("module-alsa-card.c");
        const QString nullSink = QStringLiteral("module-null-sink.c");
        // On the built-in card the port type decides: speaker and HDMI need the canceller,
        // headphones and headset do not, and a port that reports nothing counts as needing it.
        QTest::newRow("built-in speakers") << card << alsa << QString() << QStringLiteral("internal")
                                           << int(PA_DEVICE_PORT_TYPE_SPEAKER) << true;
        QTest::newRow("headphones plugged into the built-in card")
            << card << alsa << QString() << QStringLiteral("internal") << int(PA_DEVICE_PORT_TYPE_HEADPHONES)
            << false;
        QTest::newRow("headset port")
            << card << alsa << QString() << QString() << int(PA_DEVICE_PORT_TYPE_HEADSET) << false;
        // A form factor of headset or headphone settles it without any port type.
        QTest::newRow("USB headset") << QStringLiteral("alsa_output.usb-headset") << alsa << QString()
                                     << QStringLiteral("headset") << int(PA_DEVICE_PORT_TYPE_UNKNOWN)
                                     << false;
        QTest::newRow("Bluetooth headphones")
            << QStringLiteral("bluez_sink.00_11") << QStringLiteral("module-bluez5-device.c") << QString()
            << QStringLiteral("headphone") << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << false;
        QTest::newRow("external speaker")
            << QStringLiteral("alsa_output.usb-speaker") << alsa << QString() << QStringLiteral("speaker")
            << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << true;
        QTest::newRow("HDMI to a television")
            << card << alsa << QString() << QString() << int(PA_DEVICE_PORT_TYPE_HDMI) << true;
        QTest::newRow("a card that says nothing of itself")
            << card << alsa << QString() << QString() << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << true;
        // Null sinks, known by driver, by factory or by the name auto_null, need no canceller.
        QTest::newRow("PulseAudio null sink") << QStringLiteral("spk") << nullSink << QString() << QString()
                                              << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << false;
        QTest::newRow("PipeWire null sink") << QStringLiteral("spk") << QStringLiteral("PipeWire")
                                            << QStringLiteral("support.null-audio-sink") << QString()
                                            << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << false;
        QTest::newRow("the server's dummy output")
            << QStringLiteral("auto_null") << QStringLiteral("PipeWire") << QString() << QString()
            << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << false;
        // A form factor of speaker wins over the null-sink driver.
        QTest::newRow("a null sink that calls itself a speaker")
            << QStringLiteral("spk") << nullSink << QString() << QStringLiteral("speaker")
            << int(PA_DEVICE_PORT_TYPE_UNKNOWN) << true;
    }

    void needsTheEchoCancellerOnlyForSpeakers()
    {
        QFETCH(QString, name);
        QFETCH(QString, driver);
        QFETCH(QString, factory);
        QFETCH(QString, formFactor);
        QFETCH(int, portType);
        QFETCH(bool, needed);
        // Fields go in the order SinkFacts takes them: name, driver, factory, form factor, port
        // type.
        const SinkFacts sink{name.toStdString(), driver.toStdString(), factory.toStdString(),
                             formFactor.toStdString(), portType};
        QCOMPARE(echoCancellerNeeded(sink), needed);
    }
    // The silence a call's audio starts with: a WAV mediastreamer's file player takes (PCM, 8 kHz,
    // mono, 16-bit) holding nothing but zeros, so that it adds nothing to the microphone.
    void writesTheLeadingSilenceAsAPlayableWav()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SilenceLead lead;
        // prepare writes silence.wav into the given folder and reports whether it could.
        QVERIFY(lead.prepare(folder.path().toStdString()));
        QFile file(folder.filePath(QStringLiteral("silence.wav")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        // Reads `bytes` bytes at `at` as a little-endian number, shifting in the highest byte
        // first: bytes 40 1F 00 00 give 0x1F40, which is 8000.
        const auto number = [&wav](int at, int bytes) {
            quint32 value = 0;
            for (int i = bytes - 1; i >= 0; --i)
                value = (value << 8) | quint8(wav.at(at + i));
            return value;
        };
        // Larger than the 44-byte header, so every read below stays inside the file and at least
        // one sample byte exists.
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
        // The RIFF size counts everything after its own 8 bytes of tag and length.
        QCOMPARE(number(4, 4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(number(20, 2), 1u);    // PCM
        QCOMPARE(number(22, 2), 1u);    // mono
        QCOMPARE(number(24, 4), 8000u); // samples per second
        QCOMPARE(number(32, 2), 2u);    // bytes per frame
        QCOMPARE(number(34, 2), 16u);   // bits per sample
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        // The data chunk holds the rest of the file after the 44-byte header, and the next check
        // requires all of it to be zero.
        QCOMPARE(number(40, 4), quint32(wav.size() - 44));
        QCOMPARE(wav.mid(44), QByteArray(wav.size() - 44, '\0'));
    }

    void leadsWithNothingWhereNoSilenceCanBeWritten()
    {
        SilenceLead lead;
        // The folder does not exist, so no file can be written, and prepare must report false.
        QVERIFY(!lead.prepare("/nonexistent/quarn-engine-folder"));
        // No file: the call's player is not even asked for.
        lead.onCallState(nullptr, LinphoneCallStateConnected);
        lead.onCallState(nullptr, LinphoneCallStateStreamsRunning);
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(EngineInternalsTest)

#include "tst_engine_internals.moc"
