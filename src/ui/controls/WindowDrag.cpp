#include "ui/controls/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

void WindowDrag::press(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    if (QWindow* window = m_window.windowHandle(); window && window->startSystemMove())
        return;
    m_following = true;
    m_grabOffset = event.globalPosition().toPoint() - m_window.frameGeometry().topLeft();
}

void WindowDrag::move(const QMouseEvent& event)
{
    if (m_following && (event.buttons() & Qt::LeftButton))
        m_window.move(event.globalPosition().toPoint() - m_grabOffset);
}

void WindowDrag::release()
{
    m_following = false;
}
