#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures of the recent-calls and contacts windows, by the number or name they are known by:
// window faces 289 and 237, close button 242, call icons 248, 246, 247 and 374, contact icon 369,
// and the menu buttons "CMDCALLSU" and "CMDCONTACTSU". Drawn at the device-pixel ratio asked for,
// so they stay sharp on scaled screens. An unknown key gives an empty size and pixmap.
class SidePictures
{
public:
    static QSize size(int id);
    static QPixmap pixmap(int id, qreal devicePixelRatio);
    static QSize size(const QString& name);
    static QPixmap pixmap(const QString& name, qreal devicePixelRatio);
};
