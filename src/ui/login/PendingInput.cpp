/*
 * Drops a bounded number of queued user-input events for one window by installing an
 * application-wide filter only while pending events are flushed. The filter counts down once for
 * each event it eats, and once the count reaches zero everything passes; with a limit of 3, a
 * fourth queued click is delivered. Events for other windows, and anything that is not input, pass
 * through untouched.
 */
#include "ui/login/PendingInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

class InputEater : public QObject
{
public:
    InputEater(QWidget* window, int limit) : m_window(window), m_left(limit) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget check comes first so that the static_cast below is valid.
        if (m_left <= 0 || !isUserInput(event->type()) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // window() gives the top-level window, so events for its child controls are counted too.
        if (widget->window() != m_window)
            return false;
        --m_left;
        return true;
    }

private:
    QWidget* m_window;
    int m_left;
};

} // namespace

void discardPendingInput(QWidget* window, int limit)
{
    // A null window or a limit of zero or less flushes nothing at all.
    if (!window || limit <= 0)
        return;
    InputEater eater(window, limit);
    QCoreApplication::instance()->installEventFilter(&eater);
    // Posted events are delivered first, then processEvents handles what is already queued; socket
    // notifiers are excluded from this pass. The filter is removed before the stack object goes
    // out of scope.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    QCoreApplication::instance()->removeEventFilter(&eater);
}
