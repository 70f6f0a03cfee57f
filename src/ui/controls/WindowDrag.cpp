// Dragging a frameless window by its face, with or without a window manager.
#include "ui/controls/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowDrag::WindowDrag(QWidget& window) : m_window(window)
{
    // The filter sees the window's mouse events before the window itself does.
    window.installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            press(*static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseMove:
            move(*static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            release();
            break;
        default:
            break;
        }
    }
    // Never consumes anything, so the window and its controls still get every event.
    return false;
}

void WindowDrag::press(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || (m_allowed && !m_allowed()))
        return;
    // startSystemMove returns true when the window manager or compositor takes over the move; only
    // when it fails does the window follow the mouse itself.
    if (QWindow* window = m_window.windowHandle(); window && window->startSystemMove())
        return;
    m_following = true;
    // For example, a press at global (500,300) with the frame's top-left at (400,250) gives an
    // offset of (100,50), so a move to (520,310) places the window at (420,260).
    m_grabOffset = event.globalPosition().toPoint() - m_window.frameGeometry().topLeft();
}

void WindowDrag::move(const QMouseEvent& event)
{
    // The left button must still be held; a move without it, such as one after a missed release,
    // does not drag.
    if (m_following && (event.buttons() & Qt::LeftButton))
        m_window.move(event.globalPosition().toPoint() - m_grabOffset);
}

void WindowDrag::release()
{
    m_following = false;
}
