// Placing windows and boxes: centred over a place, kept on the screen.
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect screenArea(const QWidget& window)
{
    QScreen* screen = window.screen();
    // A window that is not yet on a screen uses the primary screen; with neither, the empty
    // rectangle makes placeCentred skip the clamping.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void placeCentred(QWidget& window, const QRect& over, int offsetX)
{
    QRect placed(QPoint(), window.frameGeometry().size());
    placed.moveCenter(over.center() + QPoint(offsetX, 0));
    if (const QRect available = screenArea(window); available.isValid()) {
        // Right and bottom are clamped before left and top, so a window larger than the area keeps
        // its top-left corner visible. For example, a 400-wide window centred at x 1900 on a
        // 1920-wide area is pulled left until its right edge is 1919.
        placed.moveRight(qMin(placed.right(), available.right()));
        placed.moveBottom(qMin(placed.bottom(), available.bottom()));
        placed.moveLeft(qMax(placed.left(), available.left()));
        placed.moveTop(qMax(placed.top(), available.top()));
    }
    window.move(placed.topLeft());
}

void placeOnScreen(QWidget& window, int offsetX)
{
    placeCentred(window, screenArea(window), offsetX);
}
