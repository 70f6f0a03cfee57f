// Encrypted calls through the engine library: with SIP encryption on, REGISTER and INVITE go to the
// proxy over TLS only, its certificate checked (a certificate for another host, an unknown CA and a
// port that speaks no TLS each fail the registration, with nothing sent in clear); with RTP
// encryption on, calls offer and require SRTP: a far end that answers in clear is not connected, an
// offer in clear is declined. The wire is watched with a capture of the loopback interface.
#include "EngineHarness.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <memory>

using namespace EngineHarness;

namespace {

const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("looking4glass");
constexpr int Registered = 200;
constexpr int NoAnswer = 408;
constexpr int Unavailable = 503;

// An RTP packet of the first audio payload type (PCMU), as the engine sends it.
bool isPcmuRtp(const PacketCapture::Packet& packet)
{
    return packet.udp && packet.payload.size() > 12 && (quint8(packet.payload[0]) >> 6) == 2 &&
           (quint8(packet.payload[1]) & 0x7f) == 0;
}

// How many different byte values the packet's RTP payload holds: the clear codec's bytes for the
// null sound source's silence are a single value; SRTP's are spread over most of them.
int distinctPayloadBytes(const PacketCapture::Packet& packet)
{
    QSet<char> values;
    for (qsizetype i = 12; i < packet.payload.size(); ++i)
        values.insert(packet.payload[i]);
    return int(values.size());
}

} // namespace

class TestEngineTls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void registersAndCallsOverTlsWithSrtpOnly();
    void peerAnsweringInClearIsNotConnected();
    void offerInClearIsDeclined();
    void badProxyFailsTheRegistration_data();
    void badProxyFailsTheRegistration();
    void encryptionOffLeavesCallsInClear();

private:
    // Starts the engine with SIP and RTP encryption as given, trusting `caFile`, and registers Alice
    // through `proxy` ("host:port"; none: straight to the registrar over UDP).
    void registerAlice(bool encrypted, const QString& caFile, const QString& proxy);
    std::unique_ptr<SippPeer> startPeer(const QString& scenario);

    std::unique_ptr<Environment> m_environment;
    std::unique_ptr<Registrar> m_registrar;
    std::unique_ptr<EngineLibrary> m_engine;
    TestCertificates m_certificates;
    RtpSink m_sink;
    int m_accountId = -1;
};

void TestEngineTls::initTestCase()
{
    if (!privateNetwork())
        QSKIP("needs a network namespace of its own (root) to capture loopback");
    m_environment = std::make_unique<Environment>();
    QVERIFY(m_certificates.make(m_environment->work() + QStringLiteral("/certificates")));
    QVERIFY(m_environment->startSound());
    m_registrar = std::make_unique<Registrar>(m_environment->work() + QStringLiteral("/kamailio"));
    m_registrar->enableTls(m_certificates.certificate(QStringLiteral("localhost")),
                           m_certificates.key(QStringLiteral("localhost")));
    QVERIFY2(m_registrar->start({{Alice, AlicePassword}}), qPrintable(m_registrar->log()));
    m_engine = std::make_unique<EngineLibrary>(enginePath());
    QVERIFY(m_engine->load());
    m_engine->setRegStateCallback(&recordRegState);
    m_engine->setCallStateCallback(&recordCallState);
    m_engine->setCallIncomingCallback(&recordCallIncoming);
}

void TestEngineTls::cleanup()
{
    if (m_engine)
        m_engine->shutdown();
    Recorder::instance().clear();
}

void TestEngineTls::cleanupTestCase()
{
    m_engine.reset();
    m_registrar.reset();
    m_environment.reset();
}

void TestEngineTls::registerAlice(bool encrypted, const QString& caFile, const QString& proxy)
{
    Recorder::instance().clear();
    m_engine->setTrustedCaFile(caFile);
    m_engine->init(4, 0);
    // As the phone configures a reply with "vpn" "on" and a three-part key, or with "vpn" off.
    if (encrypted) {
        m_engine->newSetSIPEncryptionConfiguration(1, 456, 123, 789);
        m_engine->setNewRTPEncryptionConfiguration(1, 456, 123, 789, 1, 22, 33, 11);
    } else {
        m_engine->setSIPEncryptionConfiguration2(0, QByteArray(""));
        m_engine->setRTPEncryptionConfiguration(0, 0, 0, 0, 0, 0, 0);
    }
    const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(m_registrar->port());
    m_accountId = m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword,
                                            proxy.isEmpty() ? QString() : QStringLiteral("sip:") + proxy, 1,
                                            300, 0, 30, 1);
}

std::unique_ptr<SippPeer> TestEngineTls::startPeer(const QString& scenario)
{
    auto peer = std::make_unique<SippPeer>(m_environment->work() + QStringLiteral("/sipp"));
    // The echo line sends the media back itself; the clear answerer names the test's sink.
    const QStringList extra = scenario == QLatin1String("uas-srtp-echo.xml")
                                  ? QStringList{QStringLiteral("-rtp_echo")}
                                  : QStringList{};
    if (!peer->startServer(scenario,
                           {QStringLiteral("rtpport=%1").arg(m_sink.port()), QStringLiteral("codec=0"),
                            QStringLiteral("codecname=PCMU")},
                           extra))
        return nullptr;
    return peer;
}

void TestEngineTls::registersAndCallsOverTlsWithSrtpOnly()
{
    auto peer = startPeer(QStringLiteral("uas-srtp-echo.xml"));
    QVERIFY(peer);
    PacketCapture capture(m_environment->work() + QStringLiteral("/tls-call.pcap"));
    QVERIFY(capture.start());
    const QString kamailioLogBefore = m_registrar->log();

    registerAlice(true, m_certificates.ca(), QStringLiteral("localhost:%1").arg(m_registrar->tlsPort()));
    QVERIFY2(Recorder::instance().waitForRegistration(Registered, 10000), qPrintable(m_registrar->log()));

    const int callId =
        m_engine->makeCall(m_accountId, QStringLiteral("sip:100@127.0.0.1:%1").arg(peer->port()));
    QVERIFY(callId > 0);
    QVERIFY2(Recorder::instance().waitForState(callId, QUARN_CALL_CONNECTED, 10000),
             qPrintable(peer->errors()));
    QVERIFY(m_engine->callEncrypted(callId));
    QTest::qWait(1500); // media both ways
    QVERIFY(m_engine->callEncrypted(callId));
    const std::vector<int> states = Recorder::instance().statesOf(callId);
    QCOMPARE(states, (std::vector<int>{QUARN_CALL_CALLING, QUARN_CALL_RINGING, QUARN_CALL_ANSWERED,
                                       QUARN_CALL_CONNECTED})); // the echoed SRTP decrypted: no refusal
    m_engine->releaseCall(callId);
    QVERIFY(Recorder::instance().waitForState(callId, QUARN_CALL_ENDED, 5000));
    QCOMPARE(peer->waitForExit(10000), 0);
    const QList<PacketCapture::Packet> packets = capture.stop();

    // Kamailio heard REGISTER and INVITE over TLS, and nothing from the engine over another transport.
    const QString heard = m_registrar->log().mid(kamailioLogBefore.size());
    QVERIFY2(heard.contains(QStringLiteral("received REGISTER over tls")), qPrintable(heard));
    QVERIFY2(heard.contains(QStringLiteral("received INVITE over tls")), qPrintable(heard));
    QVERIFY2(!heard.contains(QRegularExpression(QStringLiteral("received \\w+ over (udp|tcp)"))),
             qPrintable(heard));

    // The wire: no SIP in clear on any port but the relayed leg between Kamailio and the peer.
    int tlsSegments = 0;
    for (const PacketCapture::Packet& packet : packets) {
        if (packet.sourcePort == peer->port() || packet.destinationPort == peer->port())
            continue;
        QVERIFY2(!packet.payload.contains("SIP/2.0"),
                 qPrintable(QStringLiteral("clear SIP between ports %1 and %2: %3")
                                .arg(packet.sourcePort)
                                .arg(packet.destinationPort)
                                .arg(QString::fromLatin1(packet.payload.left(80)))));
        if (!packet.udp && packet.destinationPort == m_registrar->tlsPort() && !packet.payload.isEmpty())
            ++tlsSegments;
    }
    QVERIFY(tlsSegments >= 2);

    // The offer the peer received: SRTP only, with SDES keys.
    const QString messages = peer->messages();
    QVERIFY2(messages.contains(QRegularExpression(QStringLiteral("m=audio \\d+ RTP/SAVP "))),
             qPrintable(messages));
    QVERIFY2(messages.contains(QStringLiteral("a=crypto:")), qPrintable(messages));
    QVERIFY(!messages.contains(QRegularExpression(QStringLiteral("m=audio \\d+ RTP/AVP "))));

    // The media on the wire: PCMU RTP whose payloads are not the clear codec's bytes.
    int media = 0;
    for (const PacketCapture::Packet& packet : packets) {
        if (!isPcmuRtp(packet))
            continue;
        ++media;
        QVERIFY2(distinctPayloadBytes(packet) > 40,
                 qPrintable(QStringLiteral("an RTP payload in clear: %1")
                                .arg(QString::fromLatin1(packet.payload.toHex()))));
        // 160 codec bytes and SRTP's 10-byte authentication tag.
        QCOMPARE(packet.payload.size(), 12 + 160 + 10);
    }
    QVERIFY2(media >= 20, qPrintable(QString::number(media)));
    // The capture's facts, for the record.
    qInfo("captured %lld packets: %d TLS segments to the proxy, no clear SIP off the relayed leg, %d SRTP "
          "packets of %d bytes (PCMU 160 + tag 10), each payload of more than 40 byte values",
          static_cast<long long>(packets.size()), tlsSegments, media, 12 + 160 + 10);
}

void TestEngineTls::peerAnsweringInClearIsNotConnected()
{
    auto peer = startPeer(QStringLiteral("uas-answer.xml"));
    QVERIFY(peer);
    registerAlice(true, m_certificates.ca(), QStringLiteral("localhost:%1").arg(m_registrar->tlsPort()));
    QVERIFY(Recorder::instance().waitForRegistration(Registered, 10000));
    m_sink.reset();

    const int callId =
        m_engine->makeCall(m_accountId, QStringLiteral("sip:200@127.0.0.1:%1").arg(peer->port()));
    QVERIFY(callId > 0);
    QVERIFY(Recorder::instance().waitForState(callId, QUARN_CALL_ENDED, 10000));
    const std::vector<int> states = Recorder::instance().statesOf(callId);
    QVERIFY2(std::find(states.begin(), states.end(), 5) == states.end(), "the clear answer was connected");
    QVERIFY(!m_engine->callEncrypted(callId));
    QTest::qWait(300);
    QCOMPARE(m_sink.packets(), 0); // not a packet of media in clear
    // The engine ended the dialog the answer made.
    QVERIFY2(peer->messages().contains(
                 QRegularExpression(QStringLiteral("^BYE "), QRegularExpression::MultilineOption)),
             qPrintable(peer->messages()));
}

// A caller's offer without SRTP reaches the engine over its TLS connection to the proxy and is
// declined as not acceptable at once; the phone never hears of it.
void TestEngineTls::offerInClearIsDeclined()
{
    registerAlice(true, m_certificates.ca(), QStringLiteral("localhost:%1").arg(m_registrar->tlsPort()));
    QVERIFY(Recorder::instance().waitForRegistration(Registered, 10000));
    const int offeredBefore = Recorder::instance().lastIncomingCall();
    SippPeer caller(m_environment->work() + QStringLiteral("/sipp-caller"));
    QVERIFY(caller.startClient(QStringLiteral("uac-refused.xml"),
                               QStringLiteral("127.0.0.1:%1").arg(m_registrar->port()), Alice,
                               {QStringLiteral("rtpport=%1").arg(m_sink.port())}));
    QCOMPARE(caller.waitForExit(15000), 0);
    QVERIFY2(caller.messages().contains(QStringLiteral("SIP/2.0 488 ")), qPrintable(caller.messages()));
    QVERIFY2(m_registrar->log().contains(QStringLiteral("received INVITE over udp")), "the call came in");
    // Refused before it was offered: the phone never rings for it and logs nothing.
    QTest::qWait(300);
    QCOMPARE(Recorder::instance().lastIncomingCall(), offeredBefore);
}

void TestEngineTls::badProxyFailsTheRegistration_data()
{
    QTest::addColumn<QString>("certificate"); // empty: the proxy is the registrar's clear TCP port
    QTest::addColumn<bool>("otherCa");

    QTest::newRow("certificate for another host") << QStringLiteral("elsewhere") << false;
    QTest::newRow("certificate from an unknown CA") << QStringLiteral("localhost") << true;
    QTest::newRow("port that speaks no TLS") << QString() << false;
}

void TestEngineTls::badProxyFailsTheRegistration()
{
    QFETCH(QString, certificate);
    QFETCH(bool, otherCa);

    // A registrar of its own for a certificate other than the usual one.
    std::unique_ptr<Registrar> other;
    Registrar* proxy = m_registrar.get();
    if (certificate == QLatin1String("elsewhere")) {
        other = std::make_unique<Registrar>(m_environment->work() + QStringLiteral("/kamailio-elsewhere"));
        other->enableTls(m_certificates.certificate(certificate), m_certificates.key(certificate));
        QVERIFY2(other->start({{Alice, AlicePassword}}), qPrintable(other->log()));
        proxy = other.get();
    }
    const quint16 port = certificate.isEmpty() ? proxy->port() : proxy->tlsPort();
    // A handshake that never ends is given up as a registration without an answer.
    const int failure = certificate.isEmpty() ? NoAnswer : Unavailable;
    PacketCapture capture(m_environment->work() + QStringLiteral("/bad-proxy.pcap"));
    QVERIFY(capture.start());
    const QString logBefore = proxy->log();

    registerAlice(true, otherCa ? m_certificates.otherCa() : m_certificates.ca(),
                  QStringLiteral("localhost:%1").arg(port));
    QVERIFY2(Recorder::instance().waitForRegistration(failure, 15000), qPrintable(proxy->log()));
    QTest::qWait(500);
    const std::vector<int> statuses = Recorder::instance().registrations();
    QVERIFY(std::find(statuses.begin(), statuses.end(), Registered) == statuses.end());
    const QList<PacketCapture::Packet> packets = capture.stop();

    // Nothing reached the registrar as SIP, and nothing went out in clear instead.
    QVERIFY2(!proxy->log().mid(logBefore.size()).contains(QStringLiteral("received REGISTER")),
             qPrintable(proxy->log()));
    for (const PacketCapture::Packet& packet : packets)
        QVERIFY2(!packet.payload.contains("REGISTER sip:"), "a REGISTER went out in clear");
}

void TestEngineTls::encryptionOffLeavesCallsInClear()
{
    auto peer = startPeer(QStringLiteral("uas-answer.xml"));
    QVERIFY(peer);
    const QString logBefore = m_registrar->log();
    registerAlice(false, m_certificates.ca(), QString());
    QVERIFY(Recorder::instance().waitForRegistration(Registered, 10000));
    m_sink.reset();

    const int callId =
        m_engine->makeCall(m_accountId, QStringLiteral("sip:300@127.0.0.1:%1").arg(peer->port()));
    QVERIFY(callId > 0);
    QVERIFY2(Recorder::instance().waitForState(callId, QUARN_CALL_CONNECTED, 10000),
             qPrintable(peer->errors()));
    QVERIFY(!m_engine->callEncrypted(callId));
    QVERIFY(Recorder::instance().waitFor([&] { return m_sink.packetsOfType(0) > 5; }, 5000));
    m_engine->releaseCall(callId);
    QVERIFY(Recorder::instance().waitForState(callId, QUARN_CALL_ENDED, 5000));

    QVERIFY(m_registrar->log().mid(logBefore.size()).contains(QStringLiteral("received REGISTER over udp")));
    const QString messages = peer->messages();
    QVERIFY2(messages.contains(QRegularExpression(QStringLiteral("m=audio \\d+ RTP/AVP "))),
             qPrintable(messages));
    QVERIFY(!messages.contains(QStringLiteral("a=crypto")));
}

QUARN_INTEGRATION_MAIN(TestEngineTls)

#include "tst_engine_tls.moc"
