// The microphone and speaker volumes, the checks and the volume controls on a real PulseAudio with
// a null sink and source, checked from outside with pactl.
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
        m_process.start(QStringLiteral("python3"), {QStringLiteral(QUARN_SLOW_SOUND_SERVER), socket, server.socketPath(),
                                                    QString::number(firstAnswer), QString::number(delay)});
        m_listening = m_process.waitForReadyRead(10000);
        qputenv("PULSE_SERVER", "unix:" + socket.toLocal8Bit());
        // Shared memory goes as file descriptors beside the socket's data, which the stand-in cannot pass on.
        const QString clientConfig = m_folder.filePath(QStringLiteral("client.conf"));
        QFile config(clientConfig);
        m_listening = m_listening && config.open(QIODevice::WriteOnly) && config.write("enable-shm = no\n") > 0;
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

Q_DECLARE_METATYPE(PulseDevice)
Q_DECLARE_METATYPE(VolumeSide)

class PulseVolumeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void volumeOfTheDefaultDevice_data();
    void volumeOfTheDefaultDevice();
    void setUpUnmutesTheSpeakerAndStartsAt32000();
    void slidersSetTheVolume_data();
    void slidersSetTheVolume();
    void muteAndUnmuteRestoreTheVolume_data();
    void muteAndUnmuteRestoreTheVolume();
    void draggingWhileMutedClearsTheMute();
    void releaseWithoutMovementChangesNoVolume();
    void checksFollowTheServer_data();
    void checksFollowTheServer();
    void aRestartedServerIsFoundAgain();
    void volumesKeepTheBalance();
    void fastDragQueuesNothing();
    void serverStartedOnDemandIsASoundCard();

private:
    std::unique_ptr<PulseAudioServer> m_server;
};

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

void PulseVolumeTest::volumeOfTheDefaultDevice_data()
{
    QTest::addColumn<PulseDevice>("device");
    QTest::newRow("speaker") << PulseDevice::DefaultSink;
    QTest::newRow("microphone") << PulseDevice::DefaultSource;
}

void PulseVolumeTest::volumeOfTheDefaultDevice()
{
    QFETCH(PulseDevice, device);
    const bool isSink = device == PulseDevice::DefaultSink;
    std::unique_ptr<IVolume> volume;
    if (isSink)
        volume = std::make_unique<CVolumeOutWave>(Budget);
    else
        volume = std::make_unique<CVolumeInXXX>(Budget);
    const auto ownVolumes = [&] { return isSink ? m_server->sinkVolumes() : m_server->sourceVolumes(); };
    const auto otherVolumes = [&] { return isSink ? m_server->sourceVolumes() : m_server->sinkVolumes(); };

    QVERIFY(volume->isAvailable());
    volume->setCurrentVolume(12345);
    QTRY_COMPARE(ownVolumes(), both(12345)); // every channel
    QCOMPARE(volume->currentVolume(), 12345u);
    QCOMPARE(otherVolumes(), both(65536)); // the other device is left alone

    volume->setCurrentVolume(65536); // beyond the phone's scale: ignored
    QTRY_COMPARE(ownVolumes(), both(12345));
    volume->setCurrentVolume(0);
    QTRY_COMPARE(ownVolumes(), both(0));

    // Above the server's normal volume the phone reads its own top.
    m_server->pactl({isSink ? QStringLiteral("set-sink-volume") : QStringLiteral("set-source-volume"),
                     isSink ? QStringLiteral("@DEFAULT_SINK@") : QStringLiteral("@DEFAULT_SOURCE@"),
                     QStringLiteral("150%")});
    QCOMPARE(volume->currentVolume(), 65535u);
}

void PulseVolumeTest::setUpUnmutesTheSpeakerAndStartsAt32000()
{
    m_server->pactl({QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("1")});
    QVERIFY(m_server->sinkMuted());
    Controls c;
    c.controls.setUpVolumeControls();

    QVERIFY(!m_server->sinkMuted());
    QTRY_COMPARE(m_server->sinkVolumes(), both(32000));
    QTRY_COMPARE(m_server->sourceVolumes(), both(32000));
    // The thumbs stand at 32000 too, not at 65535 - 32000.
    const auto& mic = c.view.sliders[VolumeSide::Microphone];
    const auto& speaker = c.view.sliders[VolumeSide::Speaker];
    QCOMPARE(mic.position, 32000);
    QCOMPARE(speaker.position, 32000);
    QCOMPARE((QList<int>{mic.thumbBitmap, mic.channelBitmap, mic.minimum, mic.maximum}), (QList<int>{147, 148, 0, 65535}));
    QCOMPARE((QList<int>{speaker.thumbBitmap, speaker.channelBitmap, speaker.minimum, speaker.maximum}),
             (QList<int>{299, 290, 0, 65535}));
}

void PulseVolumeTest::slidersSetTheVolume_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("position");
    QTest::addColumn<unsigned int>("sink");
    QTest::addColumn<unsigned int>("source");
    QTest::newRow("speaker to the top") << 1081 << 0 << 65535u << 32000u;
    QTest::newRow("speaker to the bottom") << 1081 << 65535 << 0u << 32000u;
    QTest::newRow("microphone to the top") << 1080 << 0 << 32000u << 65535u;
    QTest::newRow("microphone halfway") << 1080 << 20000 << 32000u << 45535u;
    QTest::newRow("another control") << 1317 << 0 << 32000u << 32000u;
}

void PulseVolumeTest::slidersSetTheVolume()
{
    QFETCH(int, slider);
    QFETCH(int, position);
    QFETCH(unsigned int, sink);
    QFETCH(unsigned int, source);
    Controls c;
    c.controls.setUpVolumeControls();
    c.controls.sliderMoving(slider, position);
    QTRY_COMPARE(m_server->sinkVolumes(), both(sink));
    QTRY_COMPARE(m_server->sourceVolumes(), both(source));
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
    Controls c;
    const auto volumes = [&] {
        return side == VolumeSide::Speaker ? m_server->sinkVolumes() : m_server->sourceVolumes();
    };
    const auto press = [&] {
        side == VolumeSide::Speaker ? c.controls.speakerMuteCommand() : c.controls.micMuteCommand();
    };
    c.controls.setUpVolumeControls();
    c.controls.sliderMoving(slider, 20000);
    QTRY_COMPARE(volumes(), both(45535));

    press();
    QTRY_COMPARE(volumes(), both(0));
    QCOMPARE(c.view.position(side), 65535);
    QCOMPARE(c.view.image(side), mutedImage);
    QCOMPARE(c.view.toolTip(side), mutedTip);

    press();
    QTRY_COMPARE(volumes(), both(45535));
    QCOMPARE(c.view.position(side), 20000);
    QCOMPARE(c.view.image(side), notMutedImage);
    QCOMPARE(c.view.toolTip(side), notMutedTip);
}

void PulseVolumeTest::draggingWhileMutedClearsTheMute()
{
    Controls c;
    c.controls.setUpVolumeControls();
    c.controls.speakerMuteCommand();
    QVERIFY(c.controls.speakerMuted());

    c.controls.sliderMoving(VolumeControls::SpeakerSliderId, 10000);
    QTRY_COMPARE(m_server->sinkVolumes(), both(55535));
    QVERIFY(!c.controls.speakerMuted());
    QCOMPARE(c.view.image(VolumeSide::Speaker), 377);
    QCOMPARE(c.view.toolTip(VolumeSide::Speaker), QStringLiteral("Speaker off"));

    // The next press mutes again, and the one after brings back the dragged volume.
    c.controls.speakerMuteCommand();
    QTRY_COMPARE(m_server->sinkVolumes(), both(0));
    c.controls.speakerMuteCommand();
    QTRY_COMPARE(m_server->sinkVolumes(), both(55535));
    QCOMPARE(c.view.position(VolumeSide::Speaker), 10000);
}

void PulseVolumeTest::releaseWithoutMovementChangesNoVolume()
{
    Controls c;
    c.controls.setUpVolumeControls();
    c.controls.micMuteCommand();
    QTRY_COMPARE(m_server->sourceVolumes(), both(0));

    // A release where the thumb stands (or a keyboard move, which reports only the release).
    c.controls.sliderMoved(VolumeControls::MicSliderId, 65535);
    c.controls.sliderMoved(VolumeControls::MicSliderId, 100);
    QVERIFY(!c.controls.micMuted());
    QTRY_COMPARE(m_server->sourceVolumes(), both(0));
    QTRY_COMPARE(m_server->sinkVolumes(), both(32000));
    QCOMPARE(c.view.image(VolumeSide::Microphone), 375);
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
        QTest::newRow("dummy output") << QStringList{QStringLiteral("module-null-sink sink_name=auto_null"), source}
                                      << false << true;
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
    speaker.setCurrentVolume(1000);
    QTRY_COMPARE(m_server->sinkVolumes(), both(1000));

    m_server->stop();
    QVERIFY(!speaker.isAvailable());
    QCOMPARE(speaker.currentVolume(), IVolume::NoVolume);
    speaker.setCurrentVolume(2000);

    QVERIFY(m_server->start());
    QVERIFY(speaker.isAvailable());
    speaker.setCurrentVolume(3000);
    QTRY_COMPARE(m_server->sinkVolumes(), both(3000));
}

void PulseVolumeTest::volumesKeepTheBalance()
{
    // The user has set the speaker louder on the right.
    m_server->pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("30000"),
                     QStringLiteral("60000")});
    Controls c;
    c.controls.setUpVolumeControls();
    QTRY_COMPARE(m_server->sinkVolumes(), (QList<unsigned int>{16000, 32000}));
    c.controls.sliderMoving(VolumeControls::SpeakerSliderId, 45535);
    QTRY_COMPARE(m_server->sinkVolumes(), (QList<unsigned int>{10000, 20000}));
    QCOMPARE(c.speaker.currentVolume(), 20000u);

    // Muting silences both sides; unmuting brings back the balance with the volume.
    c.controls.speakerMuteCommand();
    QTRY_COMPARE(m_server->sinkVolumes(), both(0));
    c.controls.speakerMuteCommand();
    QTRY_COMPARE(m_server->sinkVolumes(), (QList<unsigned int>{10000, 20000}));
    QCOMPARE(c.view.position(VolumeSide::Speaker), 45535);
}

void PulseVolumeTest::fastDragQueuesNothing()
{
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
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sinkVolumes(), both(19900), 8000);
    QCOMPARE(speaker.currentVolume(), 19900u);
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
