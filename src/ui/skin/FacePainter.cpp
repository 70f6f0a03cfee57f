// Painting a window's face from the skin.
#include "ui/skin/FacePainter.h"

#include "ui/skin/SkinCatalog.h"

#include <QPainter>

void paintFace(QPainter& painter, int picture)
{
    painter.drawPixmap(0, 0, SkinCatalog::pixmap(picture, painter.device()->devicePixelRatioF()));
}
