#pragma once

#include <QRect>

class QWidget;

// Where the program's windows stand: centred over a place on the screen, kept inside the screen's
// available area (without the desktop's panels). The position is the program's own, so a window
// manager keeps it instead of placing the window by its own rules.

// The available area of the window's screen, or of the primary screen; empty without a screen.
QRect screenArea(const QWidget& window);

// Moves `window` so that its frame is centred over `over`, shifted right by `offsetX`, and inside
// the screen area.
void placeCentred(QWidget& window, const QRect& over, int offsetX = 0);

// Centred on its screen, shifted right by `offsetX`.
void placeOnScreen(QWidget& window, int offsetX = 0);
