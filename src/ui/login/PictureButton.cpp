/*
 * A clickable button that paints a skin picture scaled to its current size and repaints when the
 * mouse enters or leaves. It takes focus only from the keyboard, and while focused it draws a
 * dotted rounded outline over the picture.
 */
#include "ui/login/PictureButton.h"

#include "ui/login/LoginPictures.h"

#include <QPainter>

PictureButton::PictureButton(int resource, const QString& name, QWidget* parent)
    : QAbstractButton(parent), m_resource(resource)
{
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize PictureButton::sizeHint() const
{
    // A fixed hint of 100x32, independent of the picture.
    return {100, 32};
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0,
                       LoginPictures::picture(m_resource, size(), painter.device()->devicePixelRatioF(), m_hovered,
                                              isDown()));
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(25, 25, 112), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the 1-pixel line inside the widget, and a radius of half the
        // height makes the ends round.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    // update schedules a repaint so that the new hover state is drawn.
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
