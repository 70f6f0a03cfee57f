#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The skin's pictures, by the number or name a window asks for. Each picture is an SVG in the
// resource file skin.qrc (drawn by draw_skin.py), named after its number or name, so that file is
// the one table from key to picture. Pictures are rendered at the device-pixel ratio asked for, so
// they stay sharp on scaled screens. A key the skin does not hold gives an empty size and pixmap.
class SkinCatalog
{
public:
    static bool has(int id);
    static QSize size(int id); // logical pixels
    static QPixmap pixmap(int id, qreal devicePixelRatio);
    // The picture as an icon, sharp at 100 % and at 200 %.
    static QIcon icon(int id);

    // Names are the pictures the caption buttons look up ("CMDCALLU"); case does not matter.
    static bool has(const QString& name);
    static QSize size(const QString& name);
    static QPixmap pixmap(const QString& name, qreal devicePixelRatio);
};
