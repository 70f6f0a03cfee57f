#include "ui/login/LoginPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace LoginPictures {

namespace {

const QColor paleBlue(0xe8, 0xf3, 0xfd);
const QColor mistBlue(0xc6, 0xe2, 0xf8);
const QColor accent(0x1e, 0x6f, 0xc8);
const QColor midnight(25, 25, 112);

void paintBackground(QPainter& painter, const QRectF& area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, mistBlue);
    sky.setColorAt(1, paleBlue);
    painter.fillRect(area, sky);

    const QRectF panel = area.adjusted(8, 26, -8, -8);
    QPainterPath rounded;
    rounded.addRoundedRect(panel, 12, 12);
    painter.setPen(QPen(QColor(0x9c, 0xc7, 0xec), 1));
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawPath(rounded);

    painter.setPen(midnight);
    QFont title(QStringLiteral("ArialBlack"));
    title.setPixelSize(13);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(area.left() + 14, area.top() + 4, 200, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Quarn"));
    painter.setPen(QPen(accent, 2));
    painter.drawLine(QPointF(area.left() + 14, area.top() + 23), QPointF(area.left() + 56, area.top() + 23));
}

void paintLoginButton(QPainter& painter, const QRectF& area, bool hovered, bool pressed)
{
    const QRectF face = area.adjusted(1, 1, -1, -1).translated(0, pressed ? 1 : 0);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    const QColor top = hovered ? QColor(0x4a, 0x9a, 0xea) : QColor(0x3a, 0x8a, 0xe0);
    fill.setColorAt(0, pressed ? accent : top);
    fill.setColorAt(1, pressed ? accent.darker(115) : accent);
    painter.setPen(QPen(accent.darker(130), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, face.height() / 2, face.height() / 2);
    QFont caption(QStringLiteral("ArialBlack"));
    caption.setPixelSize(qMax(8, int(face.height() * 0.45)));
    caption.setBold(true);
    painter.setFont(caption);
    painter.setPen(Qt::white);
    painter.drawText(face, Qt::AlignCenter, QStringLiteral("Login"));
}

void paintCloseButton(QPainter& painter, const QRectF& area, bool hovered, bool pressed)
{
    const QRectF face = area.adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pressed ? QColor(0xb0, 0x10, 0x30) : hovered ? QColor(220, 20, 60) : QColor(0x9c, 0xc7, 0xec));
    painter.drawEllipse(face);
    const qreal inset = face.width() * 0.32;
    painter.setPen(QPen(hovered || pressed ? Qt::white : midnight, qMax(1.5, face.width() / 10), Qt::SolidLine,
                        Qt::RoundCap));
    painter.drawLine(face.topLeft() + QPointF(inset, inset), face.bottomRight() - QPointF(inset, inset));
    painter.drawLine(face.topRight() + QPointF(-inset, inset), face.bottomLeft() + QPointF(inset, -inset));
}

void paintIcon(QPainter& painter, const QRectF& area)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(area, area.width() / 5, area.height() / 5);
    QFont letter(QStringLiteral("ArialBlack"));
    letter.setPixelSize(int(area.height() * 0.7));
    letter.setBold(true);
    painter.setFont(letter);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter, QStringLiteral("Q"));
}

} // namespace

QSize backgroundSize()
{
    return {320, 240};
}

QPixmap picture(int resource, const QSize& size, qreal devicePixelRatio, bool hovered, bool pressed)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    switch (resource) {
    case Background:
        paintBackground(painter, area);
        break;
    case LoginButton:
        paintLoginButton(painter, area, hovered, pressed);
        break;
    case CloseButton:
        paintCloseButton(painter, area, hovered, pressed);
        break;
    case DialogIcon:
        paintIcon(painter, area);
        break;
    default:
        break;
    }
    return pixmap;
}

QIcon icon(int resource)
{
    QIcon result;
    for (int side : {16, 32, 64})
        result.addPixmap(picture(resource, QSize(side, side), 1.0));
    return result;
}

} // namespace LoginPictures
