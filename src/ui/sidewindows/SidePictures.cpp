/*
 * Draws the side windows' pictures with QPainter instead of loading files. Each key, a number or a
 * case-insensitive name, maps through `find` to one static Picture: a logical size plus a function
 * that paints into that size. `render` turns a Picture into a transparent pixmap at the requested
 * device-pixel ratio. The public methods are `find` followed by either the size or `render`. Every
 * key that `find` does not know gives an empty QSize or a null QPixmap.
 */
#include "ui/sidewindows/SidePictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

const QColor accent(0x2b, 0x6c, 0xb0);
const QColor paleBlue(0xdc, 0xec, 0xfa);

using Draw = std::function<void(QPainter&, const QSize&)>;

// `size` is in logical pixels, and `draw` is always called with that logical size, never with the
// device-pixel size of the target.
struct Picture
{
    QSize size;
    Draw draw;
};

// The 0.75 inset keeps the 1.5-wide outline inside the picture. The blue band is a 34-high rounded
// rect, which rounds all four corners; the rect drawn from y 17 over its lower half squares off
// the bottom corners, so only the top corners stay round.
void face(QPainter& p, const QSize& s)
{
    QLinearGradient fill(0, 0, 0, s.height());
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, paleBlue);
    p.setPen(QPen(accent, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.75, 0.75, s.width() - 1.5, s.height() - 1.5), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(0, 0, s.width(), 34), 14, 14);
    p.drawRect(QRectF(0, 17, s.width(), 17));
}

// Ignores the size and draws in a fixed 18 by 18 box: the badge spans 1 to 17, and the cross runs
// 5 to 13, centred on 9.
void closeCross(QPainter& p, const QSize&)
{
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0xe8, 0x5a, 0x5a));
    p.drawRoundedRect(QRectF(1, 1, 16, 16), 6, 6);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(13, 13));
    p.drawLine(QPointF(13, 5), QPointF(5, 13));
}

// A handset in a round badge, with an arrow that tells the kind of call.
Draw callBadge(QColor colour, int arrow)
{
    // The lambda captures colour and arrow by value, so the returned Draw remains valid after this
    // call returns.
    return [colour, arrow](QPainter& p, const QSize&) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath handset;
        handset.moveTo(4, 6);
        handset.cubicTo(4, 10, 6, 12, 10, 12);
        p.drawPath(handset);
        // Arrow 0 draws an outgoing arrow and 1 draws a cross; every other value, including the 2
        // used for received calls, draws the incoming arrow.
        switch (arrow) {
        case 0: // out
            p.drawLine(QPointF(8, 8), QPointF(12, 4));
            p.drawLine(QPointF(9, 4), QPointF(12, 4));
            p.drawLine(QPointF(12, 4), QPointF(12, 7));
            break;
        case 1: // missed: a cross
            p.drawLine(QPointF(9, 3.5), QPointF(12.5, 7));
            p.drawLine(QPointF(12.5, 3.5), QPointF(9, 7));
            break;
        default: // in
            p.drawLine(QPointF(12, 4), QPointF(8, 8));
            p.drawLine(QPointF(8, 5), QPointF(8, 8));
            p.drawLine(QPointF(8, 8), QPointF(11, 8));
            break;
        }
    };
}

// A 6-wide head centred at x 8 sits above a 12 by 6 body, both inside the 16 by 14 picture.
void person(QPainter& p, const QSize&)
{
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QRectF(5, 1, 6, 6));
    QPainterPath body;
    body.addRoundedRect(QRectF(2, 8, 12, 6), 3, 3);
    p.drawPath(body);
}

Draw menuButton(const QString& caption)
{
    return [caption](QPainter& p, const QSize& s) {
        QLinearGradient fill(0, 0, 0, s.height());
        fill.setColorAt(0, accent.lighter(130));
        fill.setColorAt(1, accent);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // A corner radius of half the height makes the ends semicircular; for a 28-high button
        // that radius is 14.
        p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), s.height() / 2.0, s.height() / 2.0);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(13);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, caption);
    };
}

// The function-local statics are built once, on the first call, so the returned pointers stay
// valid for the rest of the program. Faces 289 and 237 are separate entries that share one size
// and one drawing.
const Picture* find(int id)
{
    static const Picture face289{{272, 502}, face};
    static const Picture face237{{272, 502}, face};
    static const Picture close242{{18, 18}, closeCross};
    static const Picture dialed248{{16, 16}, callBadge(QColor(0x2e, 0x9d, 0x5b), 0)};
    static const Picture missed246{{16, 16}, callBadge(QColor(0xd0, 0x3b, 0x3b), 1)};
    static const Picture received247{{16, 16}, callBadge(accent, 2)};
    static const Picture dialedNoAnswer374{{16, 16}, callBadge(QColor(0x8a, 0x94, 0xa0), 0)};
    static const Picture contact369{{16, 14}, person};
    switch (id) {
    case 289: return &face289;
    case 237: return &face237;
    case 242: return &close242;
    case 248: return &dialed248;
    case 246: return &missed246;
    case 247: return &received247;
    case 374: return &dialedNoAnswer374;
    case 369: return &contact369;
    default: return nullptr;
    }
}

const Picture* find(const QString& name)
{
    static const Picture calls{{120, 28}, menuButton(QStringLiteral("Calls"))};
    static const Picture contacts{{120, 28}, menuButton(QStringLiteral("Contacts"))};
    // The comparison ignores case, so "cmdcallsu" also matches.
    if (name.compare(QLatin1StringView("CMDCALLSU"), Qt::CaseInsensitive) == 0)
        return &calls;
    if (name.compare(QLatin1StringView("CMDCONTACTSU"), Qt::CaseInsensitive) == 0)
        return &contacts;
    return nullptr;
}

// QSize times qreal rounds each side: a 16 by 16 picture at ratio 1.5 becomes 24 by 24 device
// pixels. Setting the ratio makes the painter work in logical coordinates, so the drawing
// functions always use 16 by 16. The fill is needed because a new pixmap's contents are undefined.
QPixmap render(const Picture* picture, qreal ratio)
{
    if (!picture)
        return QPixmap();
    QPixmap pixmap(picture->size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    picture->draw(painter, picture->size);
    return pixmap;
}

} // namespace

QSize SidePictures::size(int id)
{
    const Picture* picture = find(id);
    return picture ? picture->size : QSize();
}

// Each call draws the picture again; nothing is cached in this file.
QPixmap SidePictures::pixmap(int id, qreal devicePixelRatio)
{
    return render(find(id), devicePixelRatio);
}

QSize SidePictures::size(const QString& name)
{
    const Picture* picture = find(name);
    return picture ? picture->size : QSize();
}

QPixmap SidePictures::pixmap(const QString& name, qreal devicePixelRatio)
{
    return render(find(name), devicePixelRatio);
}
