#pragma once

#include <QObject>
#include <QPoint>

#include <functional>

class QMouseEvent;
class QWidget;

// Moves a frameless window whose face is dragged with the left button. The window manager, or the
// Wayland compositor, moves it (QWindow::startSystemMove: on Wayland the only way, as a client
// cannot place its windows); with nobody to ask (X11 without a window manager) the window follows
// the mouse itself. It watches the window's mouse events, its controls' unhandled ones included;
// the window's own mouse handling stays its own.
class WindowDrag : public QObject
{
public:
    explicit WindowDrag(QWidget& window);

    // Asked at each press; a press while it says false moves nothing.
    void setAllowed(std::function<bool()> allowed) { m_allowed = std::move(allowed); }

    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void release();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<bool()> m_allowed;
    bool m_following = false;
    QPoint m_grabOffset;
};
