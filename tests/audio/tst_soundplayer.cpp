// The ring and key sounds on a PulseAudio the test starts: what plays shows up as a stream that is
// not corked (pactl list sink-inputs). The null sink's timing is loose, so waits are long.
#include "PulseAudioServer.h"
#include "audio/SoundPlayer.h"
#include "audio/SoundStreamNames.h"

#include <QCoreApplication>
#include <QProcess>

#include <QTest>

#include <QDeadlineTimer>

#include <functional>
#include <memory>

namespace {

constexpr int Settle = 10000; // ms for a stream to show up or go away

// Plays a sound again and again until it is heard on the sink: the sound client learns of a new
// default output a moment after the server has it.
bool heardOn(PulseAudioServer& server, const std::function<void()>& play, const QString& sink)
{
    QDeadlineTimer deadline(Settle);
    while (!deadline.hasExpired()) {
        play();
        QTest::qWait(300);
        if (server.playingSinks() == QStringList{sink})
            return true;
    }
    return false;
}

} // namespace

class SoundPlayerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void soundsAreLoadedAtStart();
    void ringLoopsUntilStopped();
    void keySoundPlaysOnce();
    void aNewSoundStopsTheOneBefore();
    void missingFileStopsTheSoundAndPlaysNothing();
    void soundsFollowTheDefaultOutput();
    void theRingSaysItIsThePhone();

private:
    int playing() const { return m_server->playingStreams(); }

    std::unique_ptr<PulseAudioServer> m_server;
    std::unique_ptr<SoundPlayer> m_player;
};

void SoundPlayerTest::initTestCase()
{
    if (!PulseAudioServer::installed())
        QSKIP("PulseAudio is not installed");
    // As the phone does first in main().
    nameSoundStreams();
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

void SoundPlayerTest::soundsAreLoadedAtStart()
{
    // Nothing has played yet, and every sound is ready to start at once.
    SoundPlayer player{QStringLiteral(QUARN_SOUND_DIR)};
    QStringList names{QStringLiteral("ring.wav"), QStringLiteral("Ring.wav"), QStringLiteral("Dtmf-star.wav"),
                      QStringLiteral("Dtmf-pound.wav")};
    for (int digit = 0; digit <= 9; ++digit)
        names << QStringLiteral("Dtmf-%1.wav").arg(digit);
    for (const QString& name : names)
        QTRY_VERIFY2_WITH_TIMEOUT(player.isLoaded(name), qPrintable(name), Settle);
    QCOMPARE(playing(), 0);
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

void SoundPlayerTest::soundsFollowTheDefaultOutput()
{
    m_player->playOnce(QStringLiteral("Dtmf-5.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->playingSinks(), QStringList{QStringLiteral("spk")}, Settle);

    // A headset is plugged in and the desktop makes it the default output.
    QVERIFY(!m_server
                 ->pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                          QStringLiteral("sink_name=headset")})
                 .isEmpty());
    m_server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("headset")});
    QTRY_COMPARE_WITH_TIMEOUT(m_server->playingSinks(), QStringList{}, Settle);
    QVERIFY(heardOn(
        *m_server, [&] { m_player->playOnce(QStringLiteral("Dtmf-1.wav")); }, QStringLiteral("headset")));
    m_player->playLooped(QStringLiteral("ring.wav"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->playingSinks(), QStringList{QStringLiteral("headset")}, Settle);

    // Unplugged: the ring goes where the user now listens.
    m_server->pactl({QStringLiteral("set-default-sink"), QStringLiteral("spk")});
    QVERIFY(heardOn(
        *m_server, [&] { m_player->playLooped(QStringLiteral("ring.wav")); }, QStringLiteral("spk")));
}

void SoundPlayerTest::theRingSaysItIsThePhone()
{
    // The desktop's policy pauses music while a phone rings; PipeWire's PulseAudio service lacks the
    // module, and WirePlumber's role policy is not on by default.
    const bool corks =
        !m_server->pactl({QStringLiteral("load-module"), QStringLiteral("module-role-cork")}).isEmpty();
    QProcess music;
    music.start(QStringLiteral("pacat"),
                {QStringLiteral("--playback"), QStringLiteral("--property=media.role=music"),
                 QStringLiteral("/dev/zero")});
    QVERIFY(music.waitForStarted(5000));
    const auto musicStream = [&]() -> std::optional<PulseAudioServer::Stream> {
        for (const auto& stream : m_server->playbackStreams())
            if (stream.processId() == music.processId())
                return stream;
        return std::nullopt;
    };
    QTRY_VERIFY_WITH_TIMEOUT(musicStream() && !musicStream()->corked, Settle);

    m_player->playLooped(QStringLiteral("ring.wav"));
    const auto ring = [&]() -> std::optional<PulseAudioServer::Stream> {
        for (const auto& stream : m_server->playbackStreams())
            if (stream.processId() == QCoreApplication::applicationPid() && !stream.corked)
                return stream;
        return std::nullopt;
    };
    QTRY_VERIFY_WITH_TIMEOUT(ring().has_value(), Settle);
    const QVariantMap properties = ring()->properties;
    QCOMPARE(properties.value(QStringLiteral("application.name")).toString(), QStringLiteral("Quarn"));
    QCOMPARE(properties.value(QStringLiteral("application.icon_name")).toString(),
             QStringLiteral("org.quarn.Quarn"));
    QCOMPARE(properties.value(QStringLiteral("media.role")).toString(), QStringLiteral("phone"));
    if (corks)
        QTRY_VERIFY_WITH_TIMEOUT(musicStream() && musicStream()->corked, Settle);

    m_player->stop();
    QTRY_VERIFY_WITH_TIMEOUT(musicStream() && !musicStream()->corked, Settle);
    music.kill();
    music.waitForFinished(5000);
    if (!corks)
        QSKIP("No role policy on this sound server: the music stream is not paused");
}

QTEST_MAIN(SoundPlayerTest)
#include "tst_soundplayer.moc"
