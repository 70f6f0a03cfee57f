// The phone window's volume sliders and mute buttons on a real PulseAudio with a null sink and
// source: what a user does with the mouse on the face reaches the phone's own streams, and no
// device volume changes.
#include "OwnStream.h"
#include "PhoneWindowRig.h"
#include "PulseAudioServer.h"
#include "audio/CVolumeInXXX.h"
#include "audio/CVolumeOutWave.h"
#include "audio/SavedVolumes.h"
#include "audio/VolumeControls.h"
#include "ui/controls/BitmapSlider.h"
#include "ui/controls/SkinButton.h"
#include "ui/phone/FaceVolumeView.h"

#include <QMouseEvent>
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

void sendMouse(QWidget& widget, QEvent::Type type, const QPoint& at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Presses on the slider's channel at `from`, drags to `to` and lets go, as a user does.
void drag(QWidget& slider, const QPoint& from, const QPoint& to)
{
    sendMouse(slider, QEvent::MouseButtonPress, from);
    sendMouse(slider, QEvent::MouseMove, to);
    sendMouse(slider, QEvent::MouseButtonRelease, to);
}

// The phone window with its volume controls on the real default sink and source.
struct VolumeWindow
{
    PhoneWindowWorld world;
    CKivSoftPhoneDlg window{world.model, world.services()};
    FaceVolumeView view{window.volumeWidgets()};
    CVolumeInXXX mic{Budget};
    CVolumeOutWave speaker{Budget};
    SavedVolumes saved;
    VolumeControls volume{view, mic, speaker, saved};

    VolumeWindow()
    {
        window.setVolumeControls(&volume);
        window.open(PhoneWindowWorld::aliceAccount());
    }
    BitmapSlider& slider(const char* name) { return *window.findChild<BitmapSlider*>(QLatin1String(name)); }
    SkinButton& button(const char* name) { return *window.findChild<SkinButton*>(QLatin1String(name)); }
};

} // namespace

class PhoneWindowVolumeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void openingChangesNoVolume();
    void draggingASliderSetsItsVolume_data();
    void draggingASliderSetsItsVolume();
    void speakerMuteButtonMutesAndRestores();

private:
    // The volumes of this process's playback or capture stream; empty while it has none.
    QList<unsigned int> ownVolumes(bool playback) const
    {
        for (const auto& stream : playback ? m_server->playbackStreams() : m_server->captureStreams())
            if (stream.processId() == QCoreApplication::applicationPid())
                return stream.volumes;
        return {};
    }
    bool devicesUntouched() const
    {
        return m_server->sinkVolumes() == both(Normal) && m_server->sourceVolumes() == both(Normal);
    }

    std::unique_ptr<PulseAudioServer> m_server;
};

void PhoneWindowVolumeTest::initTestCase()
{
    if (!PulseAudioServer::installed())
        QSKIP("PulseAudio is not installed");
    m_server = std::make_unique<PulseAudioServer>();
}

void PhoneWindowVolumeTest::init()
{
    QVERIFY(m_server->start());
}

void PhoneWindowVolumeTest::openingChangesNoVolume()
{
    OwnStream call(OwnStream::Playback);
    VolumeWindow w;
    QCOMPARE(w.slider("speakerSlider").value(), 32000);
    QVERIFY(w.speaker.isAvailable());
    QVERIFY(devicesUntouched());
    QCOMPARE(ownVolumes(true), both(Normal));
    QVERIFY(!m_server->sinkMuted());
}

void PhoneWindowVolumeTest::draggingASliderSetsItsVolume_data()
{
    QTest::addColumn<QByteArray>("slider");
    QTest::addColumn<bool>("toTop");
    QTest::addColumn<unsigned int>("playback");
    QTest::addColumn<unsigned int>("capture");
    QTest::newRow("speaker to the top") << QByteArray("speakerSlider") << true << 65535u << Normal;
    QTest::newRow("speaker to the bottom") << QByteArray("speakerSlider") << false << 0u << Normal;
    QTest::newRow("microphone to the top") << QByteArray("micSlider") << true << Normal << 65535u;
}

void PhoneWindowVolumeTest::draggingASliderSetsItsVolume()
{
    QFETCH(QByteArray, slider);
    QFETCH(bool, toTop);
    QFETCH(unsigned int, playback);
    QFETCH(unsigned int, capture);
    OwnStream speaker(OwnStream::Playback);
    OwnStream mic(OwnStream::Capture);
    VolumeWindow w;
    BitmapSlider& control = w.slider(slider.constData());
    const QPoint middle = control.rect().center();
    const QPoint end(middle.x(), toTop ? -20 : control.height() + 20); // past the end: the thumb stops there
    drag(control, middle, end);
    QTRY_COMPARE(ownVolumes(true), both(playback));
    QTRY_COMPARE(ownVolumes(false), both(capture));
    QVERIFY(devicesUntouched());
}

void PhoneWindowVolumeTest::speakerMuteButtonMutesAndRestores()
{
    OwnStream call(OwnStream::Playback);
    VolumeWindow w;
    SkinButton& mute = w.button("speakerMuteButton");
    QTest::mouseClick(&mute, Qt::LeftButton);
    QTRY_COMPARE(ownVolumes(true), both(0));
    QCOMPARE(mute.toolTip(), QStringLiteral("Speaker on"));
    QCOMPARE(w.slider("speakerSlider").value(), 65535);

    // Before any level was set the phone's streams played at the server's normal volume, the
    // top of the phone's scale.
    QTest::mouseClick(&mute, Qt::LeftButton);
    QTRY_COMPARE(ownVolumes(true), both(65535));
    QCOMPARE(mute.toolTip(), QStringLiteral("Speaker off"));
    QCOMPARE(w.slider("speakerSlider").value(), 0);
    QVERIFY(devicesUntouched());
}

QTEST_MAIN(PhoneWindowVolumeTest)
#include "tst_phonewindow_volume.moc"
