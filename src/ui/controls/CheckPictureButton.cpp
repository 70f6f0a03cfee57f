/*
 * A checkable button drawn from a normal picture and a highlighted one, the highlighted one shown
 * while the pointer is over it. The integer setPictures turns numbers into decimal keys, so every
 * picture goes through a skin key string. The button's size comes from the normal picture. The
 * check ring, the state dot and then the focus mark are painted over the face in that order.
 */
#include "ui/controls/CheckPictureButton.h"

#include "ui/skin/SkinCatalog.h"

#include <QPainter>

CheckPictureButton::CheckPictureButton(QWidget* parent) : PictureButton(parent)
{
    setCheckable(true);
}

void CheckPictureButton::setPictures(int normal, int highlighted)
{
    setPictures(QString::number(normal), QString::number(highlighted));
}

void CheckPictureButton::setPictures(const QString& normal, const QString& highlighted)
{
    m_normal = normal;
    m_highlighted = highlighted;
    bool isNumber = false;
    // Text that parses as a number ("157") looks up the numbered picture, anything else
    // ("LINECONF1") a named one, the same rule skinPixmap uses when painting.
    const int id = normal.toInt(&isNumber);
    takePictureSize(isNumber ? SkinCatalog::size(id) : SkinCatalog::size(normal));
    update();
}

void CheckPictureButton::setStateMark(const QColor& colour)
{
    // Setting the same colour again causes no repaint.
    if (colour == m_stateMark)
        return;
    m_stateMark = colour;
    update();
}

void CheckPictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap pixmap =
        skinPixmap(isHovered() ? m_highlighted : m_normal, painter.device()->devicePixelRatioF());
    if (pixmap.isNull()) {
        paintPlainFace(painter);
        painter.setPen(QColor(0x1f, 0x5f, 0xa8));
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        paintPicture(painter, isDown() ? QPoint(0, 1) : QPoint(), pixmap);
    }
    if (isChecked()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0x19, 0x32, 0x4f), 2.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 7, 7);
    }
    if (m_stateMark.isValid()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(m_stateMark);
        // A dot of radius 4.5 centred 7.5 pixels in from the top-right corner.
        painter.drawEllipse(QPointF(width() - 7.5, 7.5), 4.5, 4.5);
    }
    paintFocusMark(painter);
}
