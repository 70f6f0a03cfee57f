// The ring and key sounds on a PulseAudio the test starts: what plays shows up as a stream that is
// not corked (pactl list sink-inputs). The null sink's timing is loose, so waits are long.
#include "PulseAudioServer.h"
#include "audio/SoundPlayer.h"

#include <QTest>

#include <memory>

namespace {
constexpr int Settle = 10000; // ms for a stream to show up or go away
}

class SoundPlayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void ringLoopsUntilStopped();
    void keySoundPlaysOnce();
    void aNewSoundStopsTheOneBefore();
    void missingFileStopsTheSoundAndPlaysNothing();

private:
    int playing() const { return m_server->playingStreams(); }

    std::unique_ptr<PulseAudioServer> m_server;
    std::unique_ptr<SoundPlayer> m_player;
};

void SoundPlayerTest::initTestCase()
{
    if (!PulseAudioServer::installed())
        QSKIP("PulseAudio is not installed");
    // The server runs before the first sound: Qt's sound client connects once, at its first use.
    m_server = std::make_unique<PulseAudioServer>();
    QVERIFY(m_server->start());
    m_player = std::make_unique<SoundPlayer>(QStringLiteral(QUARN_SOUND_DIR));
}

void SoundPlayerTest::cleanup()
{
    m_player->stop();
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 0, Settle);
}

void SoundPlayerTest::ringLoopsUntilStopped()
{
    m_player->playLooped(QStringLiteral("ring.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 1, Settle);
    // The ring's file lasts six seconds; looped, it is still playing after that.
    QTest::qWait(7500);
    QCOMPARE(playing(), 1);
    m_player->stop();
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 0, Settle);
}

void SoundPlayerTest::keySoundPlaysOnce()
{
    m_player->playOnce(QStringLiteral("Dtmf-5.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 1, Settle);
    // A tone of 150 ms ends by itself.
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 0, Settle);
}

void SoundPlayerTest::aNewSoundStopsTheOneBefore()
{
    m_player->playLooped(QStringLiteral("Ring.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 1, Settle);
    m_player->playOnce(QStringLiteral("Dtmf-1.wav"));
    // When the key's tone is over nothing plays: the ring does not come back.
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 0, Settle);
}

void SoundPlayerTest::missingFileStopsTheSoundAndPlaysNothing()
{
    m_player->playLooped(QStringLiteral("ring.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 1, Settle);
    m_player->playOnce(QStringLiteral("Dtmf-none.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(playing(), 0, Settle);
    m_player->playLooped(QStringLiteral("/etc/passwd"));
    QTest::qWait(1000);
    QCOMPARE(playing(), 0);
}

QTEST_MAIN(SoundPlayerTest)
#include "tst_soundplayer.moc"
