// Sound on a desktop without a sound server, and with one that never answers: the opening's
// message, mute buttons that only change pictures, calls without a microphone, and waits that stay
// short.
#include "FakeEngine.h"
#include "PhoneRig.h"
#include "PulseAudioServer.h"
#include "RecordingVolumeView.h"
#include "audio/CVolumeInXXX.h"
#include "audio/CVolumeOutWave.h"
#include "audio/SavedVolumes.h"
#include "audio/SoundCardCheck.h"
#include "audio/VolumeControls.h"
#include "audio/VolumeMicrophoneCheck.h"

#ifdef QUARN_SOUND_DIR
#include "audio/SoundPlayer.h"
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QTest>

Q_DECLARE_METATYPE(VolumeSide)

class NoSoundServerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soundCardMessageAtTheOpening();
    void muteButtonsOnlySwapPictures_data();
    void muteButtonsOnlySwapPictures();
    void callGoesOutWithoutMicrophone();
    void silentServerKeepsWaitsShort();
#ifdef QUARN_SOUND_DIR
    void soundsNeverHoldThePhone();
#endif

private:
    // Folders of our own and no server in them.
    PulseAudioServer m_folders;
};

void NoSoundServerTest::soundCardMessageAtTheOpening()
{
    ScriptedPrompter prompter;
    checkSoundCard(prompter);
    QCOMPARE(prompter.shown, QStringList{QStringLiteral("Sound Card Not Detected ")});
}

void NoSoundServerTest::muteButtonsOnlySwapPictures_data()
{
    QTest::addColumn<VolumeSide>("side");
    QTest::addColumn<QList<int>>("images");    // muted, then not muted
    QTest::addColumn<QStringList>("toolTips"); // muted, then not muted
    QTest::newRow("speaker") << VolumeSide::Speaker << QList<int>{380, 377}
                             << QStringList{QStringLiteral("Speaker on"), QStringLiteral("Speaker off")};
    QTest::newRow("microphone") << VolumeSide::Microphone << QList<int>{379, 375}
                                << QStringList{QStringLiteral("unmute"), QStringLiteral("mute")};
}

void NoSoundServerTest::muteButtonsOnlySwapPictures()
{
    QFETCH(VolumeSide, side);
    QFETCH(QList<int>, images);
    QFETCH(QStringList, toolTips);
    RecordingVolumeView view;
    CVolumeInXXX mic;
    CVolumeOutWave speaker;
    SavedVolumes saved;
    VolumeControls controls(view, mic, speaker, saved);
    const auto press = [&] {
        side == VolumeSide::Speaker ? controls.speakerMuteCommand() : controls.micMuteCommand();
    };
    controls.setUpVolumeControls();
    QCOMPARE(view.position(side), 32000);

    press();
    QCOMPARE(view.image(side), images[0]);
    QCOMPARE(view.toolTip(side), toolTips[0]);
    QCOMPARE(view.position(side), 65535);
    QCOMPARE(side == VolumeSide::Speaker ? saved.savedSpeakerVolume : saved.savedMicVolume,
             IVolume::NoVolume);

    // The volume read before muting is unknown: the thumb goes to the bottom.
    press();
    QCOMPARE(view.image(side), images[1]);
    QCOMPARE(view.toolTip(side), toolTips[1]);
    QCOMPARE(view.position(side), 65535);

    controls.sliderMoving(
        side == VolumeSide::Speaker ? VolumeControls::SpeakerSliderId : VolumeControls::MicSliderId, 0);
    QCOMPARE(view.image(side), images[1]);
}

void NoSoundServerTest::callGoesOutWithoutMicrophone()
{
    PhoneSides sides;
    FakeEngine engine;
    engine.load();
    CVolumeInXXX mic;
    VolumeMicrophoneCheck microphone(mic);
    PhoneServices services{engine,           sides.prompter, sides.modalGuard,  sides.sounds,
                           sides.connection, microphone,     sides.recentCalls, sides.sleeper};
    CallModel model(services);
    model.attachView(sides.modelView());
    PhoneSides::registered(model, 7, QStringLiteral("10.0.0.1"));
    for (QChar digit : QStringLiteral("123"))
        model.numberEntry().dialPad(digit);
    model.calls().call();
    QCOMPARE(sides.prompter.shown,
             QStringList{QStringLiteral("Call cannot be processed \nPlease connect a Microphone")});
    QCOMPARE(engine.callsNamed(QStringLiteral("dll_makeCall")).size(), 1);
}

void NoSoundServerTest::silentServerKeepsWaitsShort()
{
    // A server that takes connections and never answers: every operation gives up at its budget.
    QVERIFY(QDir().mkpath(m_folders.runtimeDir() + QStringLiteral("/pulse")));
    QLocalServer silent;
    QVERIFY(silent.listen(m_folders.runtimeDir() + QStringLiteral("/pulse/native")));
    CVolumeOutWave speaker;
    RecordingVolumeView view;
    CVolumeInXXX mic;
    SavedVolumes saved;
    VolumeControls controls(view, mic, speaker, saved);

    QElapsedTimer timer;
    timer.start();
    QVERIFY(!soundCardPresent());
    QCOMPARE(speaker.currentVolume(), IVolume::NoVolume);
    controls.sliderMoving(VolumeControls::SpeakerSliderId, 0);
    // About a tenth of a second each; the bound leaves room for a loaded machine.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(view.image(VolumeSide::Speaker), 377);
}

#ifdef QUARN_SOUND_DIR
void NoSoundServerTest::soundsNeverHoldThePhone()
{
    // Without a server a sound never finishes: nothing may wait for that.
    SoundPlayer player{QStringLiteral(QUARN_SOUND_DIR)};
    QElapsedTimer timer;
    timer.start();
    player.playLooped(QStringLiteral("ring.wav"));
    for (const char* key : {"Dtmf-1.wav", "Dtmf-2.wav", "Dtmf-1.wav"})
        player.playOnce(QLatin1String(key));
    player.stop();
    player.playLooped(QStringLiteral("Ring.wav"));
    QTest::qWait(200);
    player.stop();
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}
#endif

QTEST_GUILESS_MAIN(NoSoundServerTest)
#include "tst_nosoundserver.moc"
