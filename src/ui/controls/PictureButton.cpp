/*
 * Base for the picture buttons. Its constructor registers the accessibility factory and turns on
 * mouse tracking and hover events. startHover and endHover keep m_hovered; each does nothing when
 * the state would not change, and otherwise calls the virtual hook and repaints. The event
 * handlers end the pointer-over state on leave, focus loss, disabling, hiding and window
 * deactivation. Subclasses paint with the helpers: a picture or a plain face first, then
 * paintFocusMark.
 */
#include "ui/controls/PictureButton.h"

#include "ui/controls/AccessibleButton.h"
#include "ui/skin/SkinCatalog.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    // Before anything asks for this button's accessible side.
    registerAccessibleButtons();
    // Mouse tracking delivers moves with no button held, so the pointer-over state can start after
    // a button held on entry is released inside.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize PictureButton::sizeHint() const
{
    // A button with no picture size asks for 40x30.
    return m_pictureSize.isEmpty() ? QSize(40, 30) : m_pictureSize;
}

void PictureButton::takePictureSize(const QSize& size)
{
    m_pictureSize = size;
    // An empty size keeps the current geometry, but the layout is still told that the size hint
    // changed.
    if (!size.isEmpty())
        resize(size);
    updateGeometry();
}

QPixmap PictureButton::skinPixmap(const QString& key, qreal devicePixelRatio) const
{
    bool isNumber = false;
    const int id = key.toInt(&isNumber);
    return isNumber ? SkinCatalog::pixmap(id, devicePixelRatio) : SkinCatalog::pixmap(key, devicePixelRatio);
}

void PictureButton::paintPicture(QPainter& painter, const QPoint& at, const QPixmap& pixmap) const
{
    // save and restore keep the faded opacity from reaching what is painted afterwards, such as
    // the focus mark.
    painter.save();
    if (!isEnabled())
        painter.setOpacity(0.45);
    painter.drawPixmap(at, pixmap);
    painter.restore();
}

void PictureButton::paintPlainFace(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x1f, 0x5f, 0xa8));
    painter.setBrush(m_hovered || isDown() ? QColor(0xdc, 0xec, 0xfa) : QColor(Qt::white));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

void PictureButton::paintFocusMark(QPainter& painter) const
{
    if (!hasFocus())
        return;
    // A keyboard user must see where the focus is, whatever the picture looks like.
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x19, 0x32, 0x4f), 1.5, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
}

bool PictureButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // An entry with the left button held starts nothing; mouseMoveEvent starts the
        // pointer-over state once the button is up.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
            startHover();
        break;
    case QEvent::Leave:
        endHover();
        break;
    case QEvent::ToolTipChange:
        setAccessibleName(toolTip());
        break;
    case QEvent::WindowDeactivate:
        endHover();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    // While a press holds the mouse, moves still arrive outside the button, and those end the
    // pointer-over state.
    if (!rect().contains(event->position().toPoint()))
        endHover();
    else if (!m_hovered && !(event->buttons() & Qt::LeftButton))
        startHover();
}

void PictureButton::focusOutEvent(QFocusEvent* event)
{
    endHover();
    QAbstractButton::focusOutEvent(event);
}

void PictureButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        endHover();
    QAbstractButton::changeEvent(event);
}

void PictureButton::hideEvent(QHideEvent* event)
{
    endHover();
    QAbstractButton::hideEvent(event);
}

void PictureButton::startHover()
{
    // A disabled button never enters the pointer-over state.
    if (m_hovered || !isEnabled())
        return;
    m_hovered = true;
    // The hook runs before update, so a picture it changes is shown in the same repaint.
    hoverStarted();
    update();
}

void PictureButton::endHover()
{
    if (!m_hovered)
        return;
    m_hovered = false;
    hoverEnded();
    update();
}
