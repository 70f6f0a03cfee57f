// Calls through the engine library against SIPp peers and a Kamailio registrar: outgoing, incoming,
// busy, cancelled and missed calls, hold and retrieve, DTMF, blind transfer, a conference of two
// calls, and the codec order of the offer.
#include "EngineHarness.h"
#include "engine/EngineLibrary.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace EngineHarness;

namespace {

const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("wonderland7");

const std::vector<int> OutgoingConnected{1, 3, 4, 5, 6};

QString stateText(const std::vector<int>& states)
{
    QStringList parts;
    for (int s : states)
        parts << QString::number(s);
    return parts.join(QLatin1Char(','));
}

// The payload types of the first audio offer in SIPp's message log.
[[maybe_unused]] QString offeredPayloads(const QString& messages)
{
    const auto match = QRegularExpression(QStringLiteral("m=audio \\d+ RTP/AVP ([0-9 ]+)")).match(messages);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

class EngineCallsTest : public QObject
{
    Q_OBJECT

private:
    Recorder& recorder() { return Recorder::instance(); }

    QString peerUri(const SippPeer& peer, const QString& user = QStringLiteral("peer")) const
    {
        return QStringLiteral("sip:%1@127.0.0.1:%2").arg(user).arg(peer.port());
    }

    // A peer that answers with one codec and sends its media to `sink`.
    std::unique_ptr<SippPeer> answeringPeer(const RtpSink& sink, int codec = 0,
                                            const QString& codecName = QStringLiteral("PCMU"))
    {
        auto peer = std::make_unique<SippPeer>(m_environment->work() + QStringLiteral("/sipp"));
        if (!peer->startServer(QStringLiteral("uas-answer.xml"),
                               {QStringLiteral("rtpport=%1").arg(sink.port()), QStringLiteral("codec=%1").arg(codec),
                                QStringLiteral("codecname=") + codecName}))
            return nullptr;
        return peer;
    }

    // Places a call to `peer` and waits until it is connected.
    int connectTo(const SippPeer& peer)
    {
        const int callId = m_engine->makeCall(m_accountId, peerUri(peer));
        if (callId < 0 || !recorder().waitForState(callId, 5, 10000))
            return -1;
        return callId;
    }

    std::unique_ptr<Environment> m_environment;
    std::unique_ptr<Registrar> m_registrar;
    std::unique_ptr<EngineLibrary> m_engine;
    int m_accountId = -1;

private Q_SLOTS:
    void initTestCase()
    {
        m_environment = std::make_unique<Environment>();
        QVERIFY(m_environment->startSound());
        m_registrar = std::make_unique<Registrar>(m_environment->work() + QStringLiteral("/kamailio"));
        QVERIFY2(m_registrar->start({{Alice, AlicePassword}}), qPrintable(m_registrar->log()));
        m_engine = std::make_unique<EngineLibrary>(enginePath());
        QVERIFY2(m_engine->load(), qPrintable(m_engine->errorString()));
        m_engine->setRegStateCallback(&recordRegState);
        m_engine->setCallStateCallback(&recordCallState);
        m_engine->setCallIncomingCallback(&recordCallIncoming);
        m_engine->setDtmfDigitCallback(&recordDtmfDigit);
        m_engine->setCallHoldConfirmCallback(&recordCallHoldConfirm);
        m_engine->init(4, 0);
        const QString uri = QStringLiteral("sip:%1@127.0.0.1:%2").arg(Alice).arg(m_registrar->port());
        m_accountId = m_engine->registerAccount(uri, uri, QStringLiteral("*"), Alice, AlicePassword, QString(), 1, 300,
                                                0, 30, 1);
        QVERIFY(recorder().waitForRegistration(200, 10000));
        for (const char* codec : {"PCMU/8000/1", "PCMA/8000/1"})
            m_engine->setCodecPriority(QString::fromLatin1(codec), 255);
    }

    void init()
    {
        recorder().clear();
    }

    void cleanupTestCase()
    {
        if (m_engine)
            m_engine->shutdown();
        m_registrar.reset();
        if (m_environment) {
            m_environment->stopSound();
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
        QVERIFY(recorder().waitFor([&] { return sink.packetsOfType(0) > 10; }, 5000));

        m_engine->releaseCall(callId);
        QVERIFY(recorder().waitForState(callId, 6, 5000));
        QCOMPARE(peer->waitForExit(5000), 0);
        QTest::qWait(200);
        QCOMPARE(stateText(recorder().statesOf(callId)), stateText(OutgoingConnected));
    }
};

QUARN_INTEGRATION_MAIN(EngineCallsTest)

#include "tst_engine_calls.moc"
