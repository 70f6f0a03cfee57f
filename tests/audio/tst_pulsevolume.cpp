// The microphone and speaker volumes, the checks and the volume controls on a real PulseAudio with
// a null sink and source, checked from outside with pactl: the phone's own streams follow its
// volumes, and no device volume and no other program's stream ever changes.
#include "OwnStream.h"
#include "PulseAudioServer.h"
#include "RecordingVolumeView.h"
#include "audio/CVolumeInXXX.h"
#include "audio/CVolumeOutWave.h"
#include "audio/SavedVolumes.h"
#include "audio/SoundCardCheck.h"
#include "audio/VolumeControls.h"
#include "audio/VolumeMicrophoneCheck.h"

#include "ScriptedPrompter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// Generous on a loaded machine; the phone's own budget is a tenth of a second.
constexpr std::chrono::milliseconds Budget{3000};

QList<unsigned int> both(unsigned int volume)
{
    return {volume, volume};
}

constexpr unsigned int Normal = 65536;

OwnStream::Direction directionOf(VolumeSide side)
{
    return side == VolumeSide::Speaker ? OwnStream::Playback : OwnStream::Capture;
}

// Another program's stream on the same side, silent, for as long as the object lives.
class ForeignStream
{
public:
    explicit ForeignStream(VolumeSide side)
    {
        if (side == VolumeSide::Speaker)
            m_process.start(QStringLiteral("pacat"),
                            {QStringLiteral("--playback"), QStringLiteral("/dev/zero")});
        else
            m_process.start(QStringLiteral("pacat"),
                            {QStringLiteral("--record"), QStringLiteral("/dev/null")});
        m_process.waitForStarted(5000);
    }
    ~ForeignStream()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    qint64 processId() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// The phone window's volume controls on the real devices.
struct Controls
{
    RecordingVolumeView view;
    CVolumeInXXX mic{Budget};
    CVolumeOutWave speaker{Budget};
    SavedVolumes saved;
    VolumeControls controls{view, mic, speaker, saved};
};

// A slow server in front of the test's own, for the phone's client only (pactl still reaches the
// real one): it takes the connection at once and answers its first client `firstAnswer` ms late, as a
// server the desktop starts on demand does, and passes on each message from a client `delay` ms late.
class SlowServer
{
public:
    SlowServer(const PulseAudioServer& server, int firstAnswer, int delay)
    {
        const QString socket = m_folder.filePath(QStringLiteral("slow"));
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(QUARN_SLOW_SOUND_SERVER), socket, server.socketPath(),
                         QString::number(firstAnswer), QString::number(delay)});
        m_listening = m_process.waitForReadyRead(10000);
        qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
        // Shared memory goes as file descriptors beside the socket's data, which the stand-in cannot pass on.
        const QString clientConfig = m_folder.filePath(QStringLiteral("client.conf"));
        QFile config(clientConfig);
        m_listening =
            m_listening && config.open(QIODevice::WriteOnly) && config.write("enable-shm = no\n") > 0;
        qputenv("PULSE_CLIENTCONFIG", clientConfig.toLocal8Bit());
    }
    ~SlowServer()
    {
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_CLIENTCONFIG");
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool listening() const { return m_listening; }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    bool m_listening = false;
};

} // namespace

Q_DECLARE_METATYPE(VolumeSide)

class PulseVolumeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void volumeOfThePhonesOwnStreams_data();
    void volumeOfThePhonesOwnStreams();
    void aStreamThatComesLaterGetsTheLevel_data();
    void aStreamThatComesLaterGetsTheLevel();
    void setUpChangesNoVolume();
    void slidersSetTheVolume_data();
    void slidersSetTheVolume();
    void muteAndUnmuteRestoreTheVolume_data();
    void muteAndUnmuteRestoreTheVolume();
    void draggingWhileMutedClearsTheMute();
    void releaseWithoutMovementChangesNoVolume();
    void checksFollowTheServer_data();
    void checksFollowTheServer();
    void aRestartedServerIsFoundAgain();
    void fastDragQueuesNothing();
    void serverStartedOnDemandIsASoundCard();

private:
    // The volumes of this process's stream on one side (empty while it has none), and of another's.
    QList<unsigned int> volumesOf(VolumeSide side, qint64 processId) const;
    QList<unsigned int> ownVolumes(VolumeSide side) const
    {
        return volumesOf(side, QCoreApplication::applicationPid());
    }
    // Both devices at the server's normal volume, as every case starts them.
    bool devicesUntouched() const
    {
        return m_server->sinkVolumes() == both(Normal) && m_server->sourceVolumes() == both(Normal);
    }

    std::unique_ptr<PulseAudioServer> m_server;
};

QList<unsigned int> PulseVolumeTest::volumesOf(VolumeSide side, qint64 processId) const
{
    const auto streams =
        side == VolumeSide::Speaker ? m_server->playbackStreams() : m_server->captureStreams();
    for (const PulseAudioServer::Stream& stream : streams)
        if (stream.processId() == processId)
            return stream.volumes;
    return {};
}

void PulseVolumeTest::initTestCase()
{
    if (!PulseAudioServer::installed())
        QSKIP("PulseAudio is not installed");
    m_server = std::make_unique<PulseAudioServer>();
}

void PulseVolumeTest::init()
{
    // A fresh server for each case: both devices at the server's normal volume, nothing muted.
    QVERIFY(m_server->start());
}

void PulseVolumeTest::volumeOfThePhonesOwnStreams_data()
{
    QTest::addColumn<VolumeSide>("side");
    QTest::newRow("speaker") << VolumeSide::Speaker;
    QTest::newRow("microphone") << VolumeSide::Microphone;
}

void PulseVolumeTest::volumeOfThePhonesOwnStreams()
{
    QFETCH(VolumeSide, side);
    const VolumeSide otherSide = side == VolumeSide::Speaker ? VolumeSide::Microphone : VolumeSide::Speaker;
    std::unique_ptr<IVolume> volume;
    if (side == VolumeSide::Speaker)
        volume = std::make_unique<CVolumeOutWave>(Budget);
    else
        volume = std::make_unique<CVolumeInXXX>(Budget);
    OwnStream own(directionOf(side));
    OwnStream ownOtherSide(directionOf(otherSide));
    ForeignStream foreign(side);
    QVERIFY(own.isOpen() && ownOtherSide.isOpen());
    QTRY_VERIFY(!volumesOf(side, foreign.processId()).isEmpty());

    QVERIFY(volume->isAvailable());
    QCOMPARE(volume->currentVolume(), 65535u); // no level yet: the server's normal volume
    volume->setCurrentVolume(12345);
    QTRY_COMPARE(ownVolumes(side), both(12345)); // every channel
    QCOMPARE(volume->currentVolume(), 12345u);
    QCOMPARE(ownVolumes(otherSide), both(Normal));                // the other side is left alone
    QCOMPARE(volumesOf(side, foreign.processId()), both(Normal)); // and so is another program
    QVERIFY(devicesUntouched());

    volume->setCurrentVolume(65536); // beyond the phone's scale: ignored
    volume->setCurrentVolume(0);
    QTRY_COMPARE(ownVolumes(side), both(0));
    QCOMPARE(volume->currentVolume(), 0u);
    QVERIFY(devicesUntouched());
}

void PulseVolumeTest::aStreamThatComesLaterGetsTheLevel_data()
{
    volumeOfThePhonesOwnStreams_data();
}

void PulseVolumeTest::aStreamThatComesLaterGetsTheLevel()
{
    // A slider moved while no call runs: the next call's streams get the level.
    QFETCH(VolumeSide, side);
    Controls c;
    c.controls.setUpVolumeControls();
    c.controls.sliderMoving(
        side == VolumeSide::Speaker ? VolumeControls::SpeakerSliderId : VolumeControls::MicSliderId, 40000);
    QVERIFY(c.mic.isAvailable() && c.speaker.isAvailable()); // the level has gone out
    {
        OwnStream call(directionOf(side));
        QTRY_COMPARE(ownVolumes(side), both(25535));
    }
    QTRY_COMPARE(ownVolumes(side), QList<unsigned int>{});
    OwnStream nextCall(directionOf(side));
    QTRY_COMPARE(ownVolumes(side), both(25535));
    QVERIFY(devicesUntouched());
}

void PulseVolumeTest::setUpChangesNoVolume()
{
    // The user's own settings of the devices, which the phone leaves as they are.
    m_server->pactl({QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("1")});
    OwnStream ring(OwnStream::Playback);
    Controls c;
    c.controls.setUpVolumeControls();

    QVERIFY(c.speaker.isAvailable());
    QVERIFY(m_server->sinkMuted());
    QVERIFY(devicesUntouched());
    QCOMPARE(ownVolumes(VolumeSide::Speaker), both(Normal));
    // The thumbs stand at 32000.
    const auto& mic = c.view.sliders[VolumeSide::Microphone];
    const auto& speaker = c.view.sliders[VolumeSide::Speaker];
    QCOMPARE(mic.position, 32000);
    QCOMPARE(speaker.position, 32000);
    QCOMPARE((QList<int>{mic.thumbBitmap, mic.channelBitmap, mic.minimum, mic.maximum}),
             (QList<int>{147, 148, 0, 65535}));
    QCOMPARE((QList<int>{speaker.thumbBitmap, speaker.channelBitmap, speaker.minimum, speaker.maximum}),
             (QList<int>{299, 290, 0, 65535}));
}

void PulseVolumeTest::slidersSetTheVolume_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("position");
    QTest::addColumn<unsigned int>("playback");
    QTest::addColumn<unsigned int>("capture");
    QTest::newRow("speaker to the top") << 1081 << 0 << 65535u << Normal;
    QTest::newRow("speaker to the bottom") << 1081 << 65535 << 0u << Normal;
    QTest::newRow("microphone to the top") << 1080 << 0 << Normal << 65535u;
    QTest::newRow("microphone halfway") << 1080 << 20000 << Normal << 45535u;
    QTest::newRow("another control") << 1317 << 0 << Normal << Normal;
}

void PulseVolumeTest::slidersSetTheVolume()
{
    QFETCH(int, slider);
    QFETCH(int, position);
    QFETCH(unsigned int, playback);
    QFETCH(unsigned int, capture);
    OwnStream speaker(OwnStream::Playback);
    OwnStream mic(OwnStream::Capture);
    Controls c;
    c.controls.setUpVolumeControls();
    c.controls.sliderMoving(slider, position);
    QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(playback));
    QTRY_COMPARE(ownVolumes(VolumeSide::Microphone), both(capture));
    QVERIFY(devicesUntouched());
}

void PulseVolumeTest::muteAndUnmuteRestoreTheVolume_data()
{
    QTest::addColumn<VolumeSide>("side");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("mutedImage");
    QTest::addColumn<QString>("mutedTip");
    QTest::addColumn<int>("notMutedImage");
    QTest::addColumn<QString>("notMutedTip");
    QTest::newRow("speaker") << VolumeSide::Speaker << 1081 << 380 << "Speaker on" << 377 << "Speaker off";
    QTest::newRow("microphone") << VolumeSide::Microphone << 1080 << 379 << "unmute" << 375 << "mute";
}

void PulseVolumeTest::muteAndUnmuteRestoreTheVolume()
{
    QFETCH(VolumeSide, side);
    QFETCH(int, slider);
    QFETCH(int, mutedImage);
    QFETCH(QString, mutedTip);
    QFETCH(int, notMutedImage);
    QFETCH(QString, notMutedTip);
    OwnStream call(directionOf(side));
    Controls c;
    const auto press = [&] {
        side == VolumeSide::Speaker ? c.controls.speakerMuteCommand() : c.controls.micMuteCommand();
    };
    c.controls.setUpVolumeControls();
    c.controls.sliderMoving(slider, 20000);
    QTRY_COMPARE(ownVolumes(side), both(45535));

    press();
    QTRY_COMPARE(ownVolumes(side), both(0));
    QCOMPARE(c.view.position(side), 65535);
    QCOMPARE(c.view.image(side), mutedImage);
    QCOMPARE(c.view.toolTip(side), mutedTip);

    press();
    QTRY_COMPARE(ownVolumes(side), both(45535));
    QCOMPARE(c.view.position(side), 20000);
    QCOMPARE(c.view.image(side), notMutedImage);
    QCOMPARE(c.view.toolTip(side), notMutedTip);
    QVERIFY(devicesUntouched());
}

void PulseVolumeTest::draggingWhileMutedClearsTheMute()
{
    OwnStream call(OwnStream::Playback);
    Controls c;
    c.controls.setUpVolumeControls();
    c.controls.speakerMuteCommand();
    QVERIFY(c.controls.speakerMuted());
    QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(0));

    c.controls.sliderMoving(VolumeControls::SpeakerSliderId, 10000);
    QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(55535));
    QVERIFY(!c.controls.speakerMuted());
    QCOMPARE(c.view.image(VolumeSide::Speaker), 377);
    QCOMPARE(c.view.toolTip(VolumeSide::Speaker), QStringLiteral("Speaker off"));

    // The next press mutes again, and the one after brings back the dragged volume.
    c.controls.speakerMuteCommand();
    QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(0));
    c.controls.speakerMuteCommand();
    QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(55535));
    QCOMPARE(c.view.position(VolumeSide::Speaker), 10000);
}

void PulseVolumeTest::releaseWithoutMovementChangesNoVolume()
{
    OwnStream call(OwnStream::Capture);
    Controls c;
    c.controls.setUpVolumeControls();
    c.controls.micMuteCommand();
    QTRY_COMPARE(ownVolumes(VolumeSide::Microphone), both(0));

    // A release where the thumb stands (or a keyboard move, which reports only the release).
    c.controls.sliderMoved(VolumeControls::MicSliderId, 65535);
    c.controls.sliderMoved(VolumeControls::MicSliderId, 100);
    QVERIFY(!c.controls.micMuted());
    QTRY_COMPARE(ownVolumes(VolumeSide::Microphone), both(0));
    QCOMPARE(c.view.image(VolumeSide::Microphone), 375);
    QVERIFY(devicesUntouched());
}

void PulseVolumeTest::checksFollowTheServer_data()
{
    QTest::addColumn<QStringList>("modules"); // empty: no server at all
    QTest::addColumn<bool>("soundCard");
    QTest::addColumn<bool>("microphone");
    const QString sink = QStringLiteral("module-null-sink sink_name=spk");
    const QString source = QStringLiteral("module-null-source source_name=mic");
    QTest::newRow("speaker and microphone") << QStringList{sink, source} << true << true;
    // The default source is then the speaker's monitor, which records no one.
    QTest::newRow("speaker only") << QStringList{sink} << true << false;
    // PipeWire makes up a dummy output of its own when it has none.
    QTest::newRow("microphone only") << QStringList{source} << false << true;
    // PulseAudio's dummy output, as a desktop without a sound card has it.
    if (!PulseAudioServer::onPipeWire())
        QTest::newRow("dummy output")
            << QStringList{QStringLiteral("module-null-sink sink_name=auto_null"), source} << false << true;
    QTest::newRow("no server") << QStringList{} << false << false;
}

void PulseVolumeTest::checksFollowTheServer()
{
    QFETCH(QStringList, modules);
    QFETCH(bool, soundCard);
    QFETCH(bool, microphone);
    if (modules.isEmpty())
        m_server->stop();
    else
        QVERIFY(m_server->start(modules));
    QCOMPARE(soundCardPresent(Budget), soundCard);
    CVolumeInXXX mic(Budget);
    QCOMPARE(VolumeMicrophoneCheck(mic).microphoneAvailable(), microphone);
    QCOMPARE(CVolumeOutWave(Budget).isAvailable(), soundCard);
}

void PulseVolumeTest::aRestartedServerIsFoundAgain()
{
    CVolumeOutWave speaker(Budget);
    {
        OwnStream call(OwnStream::Playback);
        speaker.setCurrentVolume(1000);
        QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(1000));
        m_server->stop();
    }
    QVERIFY(!speaker.isAvailable());
    QCOMPARE(speaker.currentVolume(), IVolume::NoVolume);
    speaker.setCurrentVolume(2000);

    // The level asked for while the server was gone is the one the next call gets.
    QVERIFY(m_server->start());
    QVERIFY(speaker.isAvailable());
    OwnStream call(OwnStream::Playback);
    QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(2000));
    speaker.setCurrentVolume(3000);
    QTRY_COMPARE(ownVolumes(VolumeSide::Speaker), both(3000));
    QVERIFY(devicesUntouched());
}

void PulseVolumeTest::fastDragQueuesNothing()
{
    OwnStream call(OwnStream::Playback);
    // Each message to the server arrives a tenth of a second late.
    SlowServer slow(*m_server, 0, 100);
    QVERIFY(slow.listening());
    CVolumeOutWave speaker(Budget);
    QVERIFY(speaker.isAvailable());

    // A fast drag: a hundred positions. Sent one by one, each would cost two slow round trips, some
    // twenty seconds in all; the window would wait for every one.
    QElapsedTimer asking;
    asking.start();
    for (unsigned int volume = 100; volume <= 19900; volume += 200)
        speaker.setCurrentVolume(volume);
    QVERIFY2(asking.elapsed() < 2000, qPrintable(QString::number(asking.elapsed())));
    // The last position wins, long before the hundred would have gone through.
    QTRY_COMPARE_WITH_TIMEOUT(ownVolumes(VolumeSide::Speaker), both(19900), 8000);
    QCOMPARE(speaker.currentVolume(), 19900u);
    QVERIFY(devicesUntouched());
}

void PulseVolumeTest::serverStartedOnDemandIsASoundCard()
{
    // At log-on the desktop starts the server when the first client comes; it answers after a second.
    SlowServer slow(*m_server, 1000, 0);
    QVERIFY(slow.listening());
    ScriptedPrompter prompter;
    checkSoundCard(prompter);
    QCOMPARE(prompter.shown, QStringList{});
}

QTEST_GUILESS_MAIN(PulseVolumeTest)
#include "tst_pulsevolume.moc"
