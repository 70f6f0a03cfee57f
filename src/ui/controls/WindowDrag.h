#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moves a frameless window whose face is dragged with the left button. The window manager, or the
// Wayland compositor, moves it (QWindow::startSystemMove: on Wayland the only way, as a client
// cannot place its windows); with nobody to ask (X11 without a window manager) the window follows
// the mouse itself. The window passes its own mouse events on.
class WindowDrag
{
public:
    explicit WindowDrag(QWidget& window) : m_window(window) {}

    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release();

private:
    QWidget& m_window;
    bool m_following = false;
    QPoint m_grabOffset;
};
