/*
 * Paints a QSlider from a channel picture and a thumb picture out of the skin, drawing a rounded
 * groove or thumb where a picture is missing. Mouse points are mapped to positions with Qt's style
 * helpers over the thumb's travel, which is the widget's length less the thumb's length. While the
 * mouse drags, QAbstractSlider's own movement signal is forwarded as sliderMoving; a release, a
 * key, the wheel or moveTo emits this class's sliderMoved with the control number and value. The
 * first slider built installs a factory whose value interface lets assistive technology read the
 * range and step and set the value through moveTo.
 */
#include "ui/controls/BitmapSlider.h"

#include "ui/skin/SkinCatalog.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {

// The slider's value as assistive technology reads and sets it: a value set there moves the thumb
// as a key would, so the volume follows.
class AccessibleBitmapSlider : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit AccessibleBitmapSlider(BitmapSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    // Hands out the value interface when asked for it, so assistive technology finds the current,
    // minimum, maximum and step values.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return slider()->value(); }
    // Goes through moveTo, so the value is clamped by setValue and reported with sliderMoved only
    // when it changes.
    void setCurrentValue(const QVariant& value) override { slider()->moveTo(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    BitmapSlider* slider() const { return static_cast<BitmapSlider*>(widget()); }
};

QAccessibleInterface* sliderInterface(const QString& className, QObject* object)
{
    // Answers only when asked with the class name "BitmapSlider"; for any other name Qt gets no
    // interface from here.
    if (className == QLatin1String("BitmapSlider") && object && object->isWidgetType())
        return new AccessibleBitmapSlider(static_cast<BitmapSlider*>(object));
    return nullptr;
}

} // namespace

BitmapSlider::BitmapSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // Position 0 at the top, and Up moves the thumb up.
    setInvertedAppearance(orientation == Qt::Vertical);
    setInvertedControls(orientation == Qt::Vertical);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Installed once, by the first slider constructed.
    static const bool accessible = [] {
        QAccessible::installFactory(sliderInterface);
        return true;
    }();
    (void)accessible;
    // Named through QAbstractSlider because this class declares its own sliderMoved(int, int).
    // QAbstractSlider emits its one-argument signal only while the slider is down, which is during
    // a mouse drag here.
    connect(this, &QAbstractSlider::sliderMoved, this,
            [this](int position) { Q_EMIT sliderMoving(m_controlId, position); });
}

void BitmapSlider::setChannelPicture(int pictureNumber)
{
    m_channel = pictureNumber;
    // sizeHint depends on the pictures, so layouts are told the hint may have changed.
    updateGeometry();
    update();
}

void BitmapSlider::setThumbPicture(int pictureNumber)
{
    m_thumb = pictureNumber;
    updateGeometry();
    update();
}

QSize BitmapSlider::sizeHint() const
{
    // Without a channel picture the slider asks for 140 pixels along its length and the thumb's
    // breadth across. With one, the channel is widened to the thumb's breadth: a vertical channel
    // of 10x120 with a thumb of 24x12 gives 24x120.
    const QSize channel = SkinCatalog::size(m_channel);
    const QSize thumb = thumbSize();
    if (channel.isEmpty())
        return orientation() == Qt::Vertical ? QSize(thumb.width(), 140) : QSize(140, thumb.height());
    return channel.expandedTo(orientation() == Qt::Vertical ? QSize(thumb.width(), 0)
                                                            : QSize(0, thumb.height()));
}

QSize BitmapSlider::thumbSize() const
{
    const QSize size = SkinCatalog::size(m_thumb);
    // A missing thumb picture becomes a 12-pixel block that spans the whole width of a vertical
    // slider, or the whole height of a horizontal one.
    return size.isEmpty() ? (orientation() == Qt::Vertical ? QSize(width(), 12) : QSize(12, height())) : size;
}

int BitmapSlider::travel() const
{
    // For example, a height of 140 with a 12-pixel thumb gives 128. It is negative when the widget
    // is shorter than the thumb, so callers clamp it at 0.
    return orientation() == Qt::Vertical ? height() - thumbSize().height() : width() - thumbSize().width();
}

QPoint BitmapSlider::thumbCentre() const
{
    // A vertical slider has invertedAppearance set, so it passes false as upsideDown and the
    // minimum sits at the top. With range 0..100, position 25 and travel 128, the offset is 32 and
    // the centre y is 32 + 6 = 38.
    const int offset = QStyle::sliderPositionFromValue(
        minimum(), maximum(), sliderPosition(), qMax(travel(), 0),
        orientation() == Qt::Vertical ? !invertedAppearance() : invertedAppearance());
    const QSize thumb = thumbSize();
    return orientation() == Qt::Vertical ? QPoint(width() / 2, offset + thumb.height() / 2)
                                         : QPoint(offset + thumb.width() / 2, height() / 2);
}

int BitmapSlider::positionAt(const QPoint& point) const
{
    const QSize thumb = thumbSize();
    // The reverse of thumbCentre. Half the thumb is taken off so that a point at the thumb's
    // centre maps back to its position: with no grab offset, y = 38 gives 32, which gives 25
    // again.
    const int along =
        orientation() == Qt::Vertical ? point.y() - thumb.height() / 2 : point.x() - thumb.width() / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), along - m_grabOffset, qMax(travel(), 0),
                                           orientation() == Qt::Vertical ? !invertedAppearance()
                                                                         : invertedAppearance());
}

void BitmapSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pictures are fetched at the device's pixel ratio so they stay sharp on high-density screens.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QPixmap channel = SkinCatalog::pixmap(m_channel, ratio);
    if (channel.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x8f, 0xb3, 0xdc));
        const QRect groove = orientation() == Qt::Vertical ? QRect(width() / 2 - 2, 2, 4, height() - 4)
                                                           : QRect(2, height() / 2 - 2, width() - 4, 4);
        painter.drawRoundedRect(groove, 2, 2);
    } else {
        const QSizeF size = channel.deviceIndependentSize();
        // The channel picture is centred in the widget by its logical size, not its pixel size.
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), channel);
    }

    const QSize thumb = thumbSize();
    const QPoint centre = thumbCentre();
    const QRect thumbRect(centre - QPoint(thumb.width() / 2, thumb.height() / 2), thumb);
    const QPixmap thumbPixmap = SkinCatalog::pixmap(m_thumb, ratio);
    if (thumbPixmap.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0x1f, 0x5f, 0xa8));
        painter.setBrush(Qt::white);
        // The half-pixel inset keeps the 1-pixel antialiased outline inside the thumb's rectangle.
        painter.drawRoundedRect(QRectF(thumbRect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    } else {
        painter.drawPixmap(thumbRect.topLeft(), thumbPixmap);
    }
}

void BitmapSlider::mousePressEvent(QMouseEvent* event)
{
    // An empty range gives the mouse nothing to move, so the press is ignored and passes on to the
    // parent.
    if (event->button() != Qt::LeftButton || maximum() == minimum()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint point = event->position().toPoint();
    const QPoint centre = thumbCentre();
    const QSize thumb = thumbSize();
    const QRect thumbRect(centre - QPoint(thumb.width() / 2, thumb.height() / 2), thumb);
    // Grabbing the thumb keeps it under the pointer where it was taken; a press elsewhere on the
    // channel puts the thumb's centre there.
    m_grabOffset = thumbRect.contains(point)
                       ? (orientation() == Qt::Vertical ? point.y() - centre.y() : point.x() - centre.x())
                       : 0;
    // The slider is marked down before the position is set, so QAbstractSlider emits its movement
    // signal and sliderMoving reports the press position.
    setSliderDown(true);
    setSliderPosition(positionAt(point));
}

void BitmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(positionAt(event->position().toPoint()));
}

void BitmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // The final position is set while the slider is still down, and only then is it released and
    // sliderMoved emitted once with the settled value.
    setSliderPosition(positionAt(event->position().toPoint()));
    setSliderDown(false);
    m_grabOffset = 0;
    Q_EMIT sliderMoved(m_controlId, value());
}

void BitmapSlider::moveTo(int value)
{
    // setValue clamps to the range, so a request that ends at the current value, such as one
    // beyond an end the thumb already stands at, emits nothing.
    const int before = this->value();
    setValue(value);
    if (this->value() != before)
        Q_EMIT sliderMoved(m_controlId, this->value());
}

void BitmapSlider::keyPressEvent(QKeyEvent* event)
{
    // QSlider applies the key's step; sliderMoved is emitted only when that step actually changed
    // the value.
    const int before = value();
    QSlider::keyPressEvent(event);
    if (value() != before)
        Q_EMIT sliderMoved(m_controlId, value());
}

void BitmapSlider::wheelEvent(QWheelEvent* event)
{
    const int before = value();
    QSlider::wheelEvent(event);
    if (value() != before)
        Q_EMIT sliderMoved(m_controlId, value());
}

bool BitmapSlider::event(QEvent* event)
{
    // The accessible name follows each tool-tip change.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QSlider::event(event);
}
