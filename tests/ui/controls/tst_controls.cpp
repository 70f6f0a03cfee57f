/*
 * Tests the skinned controls of the phone: the picture catalogue, labels, skin buttons, caption
 * and check picture buttons, the bitmap slider, accessible names and dragging a frameless window.
 * Most tests put the control on a SkinnedFace, which paints a catalogue picture as its background.
 * They then drive the control with QTest mouse and key events or with direct sendEvent calls.
 * Results are read back from picture numbers, caption colours, grabbed images and signal spies.
 * saveWidgetShots stores images of several of these states.
 */
#include "WidgetShots.h"
#include "ui/controls/BitmapSlider.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/CheckPictureButton.h"
#include "ui/controls/SkinButton.h"
#include "ui/controls/WindowDrag.h"
#include "ui/skin/SkinCatalog.h"

#include <QAccessible>
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A window whose background is a skin picture, as every window of the phone has.
class SkinnedFace : public QWidget
{
public:
    // Takes the catalogue size of its picture, so the default picture 317 gives a 272 x 502 face.
    explicit SkinnedFace(int picture = 317) : m_picture(picture) { resize(SkinCatalog::size(picture)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Asks for the picture at the painter's device pixel ratio, so the background stays sharp
        // on a high-density screen.
        painter.drawPixmap(0, 0, SkinCatalog::pixmap(m_picture, painter.device()->devicePixelRatioF()));
    }

private:
    int m_picture;
};

// Dial-pad key 6 (control 1005) skinned on a shown face, the pointer away from it.
struct DialKeyOnFace
{
    SkinnedFace face;
    // Declared after face, so face exists when the key is parented to it; members are destroyed in
    // reverse order, so the key leaves face's child list before face deletes its children.
    SkinButton key{QStringLiteral("6"), &face};

    DialKeyOnFace()
    {
        key.setControlId(1005);
        key.move(40, 200);
        // Skins the key with picture 281, its normal picture; the hover test expects 343 while the
        // pointer is over it.
        skinButton(key, 281);
        face.show();
    }
};

QImage shot(QWidget& widget, const QRect& area)
{
    // Converted to RGB32 so that two grabs compare pixel by pixel, whatever format grab returns.
    return widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class ControlsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void skinHoldsEveryPictureAtBothRatios();
    void labelLeavesNoTraceOfLongerText();
    void hoverPictureOfKeyComesAndGoes();
    void dragOntoKeyShowsNoHover();
    void skinnedButtonTakesItsPictureSize_data();
    void skinnedButtonTakesItsPictureSize();
    void captionColoursFollowPointerAndFocus();
    void captionButtonFindsPicturesByCaption();
    void checkButtonShowsHighlightUnderPointer();
    void sliderReportsDragAndRelease();
    void sliderReportsKeyMoves();
    void accessibleNameFollowsToolTip();
    void windowWithoutWindowManagerFollowsTheMouse();
};

void ControlsTest::skinHoldsEveryPictureAtBothRatios()
{
    // Every picture in this list must be found and must scale to exactly twice its size at ratio
    // 2.
    const QList<int> numbers{317, 322, 289, 237, 242, 324, 337, 147, 148, 290, 299, 375, 379, 377,
                             380, 157, 193, 269, 257, 156, 192, 248, 246, 247, 374, 369, 302};
    for (int number : numbers) {
        QVERIFY2(SkinCatalog::has(number), qPrintable(QString::number(number)));
        const QPixmap twice = SkinCatalog::pixmap(number, 2.0);
        QCOMPARE(twice.size(), SkinCatalog::size(number) * 2);
        // The device-independent size stays the catalogue size, so layout does not change with the
        // ratio.
        QCOMPARE(twice.deviceIndependentSize().toSize(), SkinCatalog::size(number));
    }
    QCOMPARE(SkinCatalog::size(317), QSize(272, 502));
    QVERIFY(SkinCatalog::has(QStringLiteral("CMDCALLU")));
    // The catalogue is expected to find a name given in lower case, as well as one in upper case.
    QVERIFY(SkinCatalog::has(QStringLiteral("cmdendu")));
    QVERIFY(!SkinCatalog::has(9999));
    // A missing number gives a null pixmap instead of failing.
    QVERIFY(SkinCatalog::pixmap(9999, 1.0).isNull());
    QVERIFY(!SkinCatalog::has(QStringLiteral("CMDGAMEU")));
}

void ControlsTest::labelLeavesNoTraceOfLongerText()
{
    SkinnedFace face;
    CKivLabel label(&face);
    label.setGeometry(20, 40, 230, 24);
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    // The bare background under the label, taken before any text is set.
    const QImage background = shot(face, label.geometry());

    label.setText(QStringLiteral("Registering with a rather long text"));
    const QImage longText = shot(face, label.geometry());
    QVERIFY(longText != background);

    label.setText(QStringLiteral("Ok"));
    const QImage shortText = shot(face, label.geometry());
    // Right of the short text the background shows again: no trace of the long text, no grey box.
    const QRect right(60, 0, label.width() - 60, label.height());
    QCOMPARE(shortText.copy(right), background.copy(right));
    saveWidgetShots(face, QStringLiteral("label"));
}

void ControlsTest::hoverPictureOfKeyComesAndGoes()
{
    DialKeyOnFace fixture;
    SkinnedFace& face = fixture.face;
    SkinButton& key = fixture.key;
    QVERIFY(QTest::qWaitForWindowExposed(&face));

    QTest::mouseMove(&face, QPoint(5, 5));
    QCOMPARE(key.picture(), 281);
    QTest::mouseMove(&key, key.rect().center());
    // The hover picture may change after the move is handled, so QTRY waits for it.
    QTRY_COMPARE(key.picture(), 343);
    QVERIFY(key.isHovered());
    saveWidgetShots(face, QStringLiteral("key-hover"));
    QTest::mouseMove(&face, QPoint(5, 5));
    QTRY_COMPARE(key.picture(), 281);
    QVERIFY(!key.isHovered());
}

void ControlsTest::dragOntoKeyShowsNoHover()
{
    DialKeyOnFace fixture;
    SkinnedFace& face = fixture.face;
    SkinButton& key = fixture.key;
    QSignalSpy clicks(&key, &QAbstractButton::clicked);
    QVERIFY(QTest::qWaitForWindowExposed(&face));

    // The button is pressed on the face, outside the key, so the later move drags onto the key
    // without starting there.
    QTest::mousePress(&face, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&face, key.geometry().center());
    // Gives a delayed hover change time to appear before checking that none did.
    QTest::qWait(50);
    QCOMPARE(key.picture(), 281);
    QVERIFY(!key.isHovered());
    QTest::mouseRelease(&face, Qt::LeftButton, {}, key.geometry().center());
    // Releasing over the key after a press that began elsewhere must not count as a click.
    QCOMPARE(clicks.count(), 0);
}

void ControlsTest::skinnedButtonTakesItsPictureSize_data()
{
    QTest::addColumn<int>("controlId");
    QTest::addColumn<int>("picture");
    QTest::addColumn<QSize>("expected");

    // Laid out at 90 x 50 by the test, each button takes its picture's size while keeping its
    // position; picture 9999 is not in the catalogue, so that button keeps 90 x 50.
    QTest::newRow("dial key, laid out larger") << 1000 << 279 << QSize(64, 38);
    QTest::newRow("close, laid out larger") << 1079 << 214 << QSize(20, 20);
    QTest::newRow(">> beside its caption") << 1090 << 179 << QSize(20, 32);
    QTest::newRow("picture missing: size as laid out") << 1227 << 9999 << QSize(90, 50);
}

void ControlsTest::skinnedButtonTakesItsPictureSize()
{
    QFETCH(int, controlId);
    QFETCH(int, picture);
    QFETCH(QSize, expected);

    SkinnedFace face;
    SkinButton button(QStringLiteral("x"), &face);
    button.setControlId(controlId);
    button.setGeometry(30, 60, 90, 50);
    skinButton(button, picture);
    QCOMPARE(button.size(), expected);
    QCOMPARE(button.pos(), QPoint(30, 60));
    // Only control 1090 puts its caption beside the picture.
    QCOMPARE(button.captionBesidePicture(), controlId == 1090);

    // With or without its picture the button still works.
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    QCOMPARE(clicks.count(), 1);
}

void ControlsTest::captionColoursFollowPointerAndFocus()
{
    SkinnedFace face;
    SkinButton button(QStringLiteral("1"), &face);
    button.setControlId(1000);
    button.move(40, 200);
    skinButton(button, 279);
    QWidget other(&face);
    other.setFocusPolicy(Qt::StrongFocus);
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    face.activateWindow();
    // Another widget takes the focus first, so the button starts without focus or hover and shows
    // the grey caption.
    other.setFocus();

    QCOMPARE(button.captionColor(), QColor(181, 181, 181));
    button.setFocus();
    QTRY_VERIFY(button.hasFocus());
    QCOMPARE(button.captionColor(), QColor(255, 255, 255));
    other.setFocus();
    QTRY_VERIFY(!button.hasFocus());
    QTest::mouseMove(&button, button.rect().center());
    // Hover alone, with the focus elsewhere, also gives the white caption.
    QTRY_COMPARE(button.captionColor(), QColor(255, 255, 255));
}

void ControlsTest::captionButtonFindsPicturesByCaption()
{
    SkinnedFace face;
    // The caption "cmdcall" is used to look up pictures named CMDCALLU, CMDCALLD and so on.
    CaptionPictureButton call(QStringLiteral("cmdcall"), &face);
    CaptionPictureButton game(QStringLiteral("cmdgame"), &face);
    game.setGeometry(10, 300, 70, 30);
    call.move(10, 400);
    QVERIFY(call.picturesLoaded());
    QCOMPARE(call.size(), SkinCatalog::size(QStringLiteral("CMDCALLU")));
    QCOMPARE(call.currentPicture(), QStringLiteral("CMDCALLU"));
    call.setDown(true);
    QCOMPARE(call.currentPicture(), QStringLiteral("CMDCALLD"));
    call.setDown(false);
    call.setEnabled(false);
    // A disabled button with no disabled picture falls back to its up picture.
    QCOMPARE(call.currentPicture(), QStringLiteral("CMDCALLU")); // no "X" picture: the up one

    // No up picture: not loaded from pictures, keeps its size, still clicks.
    QVERIFY(!game.picturesLoaded());
    QCOMPARE(game.size(), QSize(70, 30));
    QSignalSpy clicks(&game, &QAbstractButton::clicked);
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));
    QTest::mouseClick(&game, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    saveWidgetShots(face, QStringLiteral("caption-buttons"));
}

void ControlsTest::checkButtonShowsHighlightUnderPointer()
{
    SkinnedFace face;
    CheckPictureButton line(&face);
    line.setGeometry(10, 130, 80, 80);
    // Set to 80 x 80 first, the button takes the size of picture 157 once its pictures are set.
    line.setPictures(157, 193);
    QCOMPARE(line.size(), SkinCatalog::size(157));
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));

    const QImage rest = line.grab().toImage();
    QTest::mouseMove(&line, line.rect().center());
    QTRY_VERIFY(line.isHovered());
    QVERIFY(line.grab().toImage() != rest);
    QTest::mouseClick(&line, Qt::LeftButton);
    QVERIFY(line.isChecked());
    QTest::mouseMove(&face, QPoint(200, 400));
    QTRY_VERIFY(!line.isHovered());
    // After the click the button is checked, so even without hover it differs from its first look.
    QVERIFY(line.grab().toImage() != rest); // the check mark shows
}

void ControlsTest::sliderReportsDragAndRelease()
{
    SkinnedFace face;
    BitmapSlider slider(Qt::Vertical, &face);
    slider.setControlId(1081);
    slider.setChannelPicture(290);
    slider.setThumbPicture(299);
    // For this vertical slider the top of the channel is 0 and the bottom is 65535.
    slider.setRange(0, 65535);
    slider.setGeometry(200, 200, 22, 140);
    slider.setValue(32000);
    QSignalSpy moving(&slider, &BitmapSlider::sliderMoving);
    QSignalSpy moved(&slider, &BitmapSlider::sliderMoved);
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));

    QTest::mousePress(&slider, Qt::LeftButton, {}, slider.thumbCentre());
    QTest::mouseMove(&slider, QPoint(11, 60));
    QTest::mouseMove(&slider, QPoint(11, 0)); // to the top: position 0
    // During the drag only sliderMoving is sent, with the control id and the value; sliderMoved
    // waits for the release.
    QVERIFY(moving.count() >= 1);
    QCOMPARE(moving.last().at(0).toInt(), 1081);
    QCOMPARE(moving.last().at(1).toInt(), 0);
    QCOMPARE(moved.count(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(11, 0));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first(), (QList<QVariant>{1081, 0}));

    // A press at the bottom of the channel: the far end.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(11, 139));
    QCOMPARE(moved.last(), (QList<QVariant>{1081, 65535}));
    saveWidgetShots(face, QStringLiteral("slider"));
}

void ControlsTest::sliderReportsKeyMoves()
{
    SkinnedFace face;
    BitmapSlider slider(Qt::Vertical, &face);
    slider.setControlId(1080);
    slider.setRange(0, 65535);
    slider.setSingleStep(1000);
    slider.setGeometry(200, 200, 22, 140); // no pictures: drawn plain, still works
    slider.setValue(32000);
    const int topBefore = slider.thumbCentre().y();
    QSignalSpy moving(&slider, &BitmapSlider::sliderMoving);
    QSignalSpy moved(&slider, &BitmapSlider::sliderMoved);
    face.show();
    QVERIFY(QTest::qWaitForWindowExposed(&face));

    QTest::keyClick(&slider, Qt::Key_Up);
    QCOMPARE(moved.count(), 1);
    // One Up step of 1000 from 32000 gives 31000.
    QCOMPARE(moved.last(), (QList<QVariant>{1080, 31000}));
    QVERIFY(slider.thumbCentre().y() < topBefore); // Up moves the thumb up, towards 0
    QTest::keyClick(&slider, Qt::Key_End);
    QCOMPARE(moved.last(), (QList<QVariant>{1080, 65535}));

    // Assistive technology sets the value: reported as a key move is.
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(&slider)->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 65535);
    value->setCurrentValue(20000);
    // Up, End and the accessible set each send one sliderMoved, which makes three; with no drag
    // sliderMoving is never sent.
    QCOMPARE(moved.last(), (QList<QVariant>{1080, 20000}));
    QCOMPARE(moved.count(), 3);
    QCOMPARE(moving.count(), 0);
}

void ControlsTest::accessibleNameFollowsToolTip()
{
    SkinnedFace face;
    SkinButton button(&face);
    CheckPictureButton line(&face);
    BitmapSlider slider(Qt::Vertical, &face);
    button.setToolTip(QStringLiteral("Hang Up"));
    line.setToolTip(QStringLiteral("Line 1"));
    slider.setToolTip(QStringLiteral("Volume"));
    face.show();
    QCOMPARE(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name),
             QStringLiteral("Hang Up"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&line)->text(QAccessible::Name), QStringLiteral("Line 1"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&slider)->text(QAccessible::Name),
             QStringLiteral("Volume"));
    // Changing the tooltip later changes the accessible name as well.
    line.setToolTip(QStringLiteral("ON HOLD"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&line)->text(QAccessible::Name),
             QStringLiteral("ON HOLD"));
}

void ControlsTest::windowWithoutWindowManagerFollowsTheMouse()
{
    // Offscreen, as on X11 without a window manager, nobody moves the window for the phone. The
    // drag watches the window's own mouse events: the window passes nothing on.
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(100, 100);
    window.move(200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The drag acts only when the allowed callback returns true; the test reads allowed at each
    // call, so it can change the answer partway through.
    WindowDrag drag(window);
    bool allowed = true;
    drag.setAllowed([&] { return allowed; });
    const auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint global) {
        // The local position is worked out from the global one, so the event matches the window's
        // current place on screen.
        QMouseEvent event(type, window.mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    };
    const QPoint grab = window.frameGeometry().topLeft() + QPoint(10, 20);

    mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, grab);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, grab + QPoint(50, 50));
    // A right-button drag must leave the window where it is.
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(200, 150));

    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, grab);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grab + QPoint(40, -30));
    // A left-button drag of (+40, -30) moves the frame from (200, 150) to (240, 120).
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(240, 120));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, grab + QPoint(40, -30));
    // This move reports the left button held but comes after a release with no new press, so it
    // must not move the window.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, grab + QPoint(90, 90));
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(240, 120));

    // A window that may not be moved now (the login dialog once registered) stays where it is.
    allowed = false;
    const QPoint again = window.frameGeometry().topLeft() + QPoint(10, 20);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, again);
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, again + QPoint(30, 30));
    // With moving not allowed, a fresh press and drag leave the window at (240, 120).
    QCOMPARE(window.frameGeometry().topLeft(), QPoint(240, 120));
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
