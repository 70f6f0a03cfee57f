/*
 * Keeps one missed-call notice on the desktop. Each missed() withdraws the previous notice and
 * shows a new one with the running count. The count goes back to zero when the recent calls are
 * opened (from the notice's click, a recentCallsOpened() call or the watched window's Show event)
 * or when the user dismisses the notice. Signals from the shared DesktopNotifications are matched
 * against m_handle, so events for other notices are ignored.
 */
#include "notify/MissedCallNotifier.h"

#include "notify/DesktopNotifications.h"

#include <QEvent>

namespace {

// The key servers invoke for a click on the notice itself.
const QString kDefault = QStringLiteral("default");

} // namespace

MissedCallNotifier::MissedCallNotifier(DesktopNotifications& notifications,
                                       std::function<void()> openRecentCalls, QObject* parent)
    : QObject(parent), m_notifications(notifications), m_openRecentCalls(std::move(openRecentCalls))
{
    connect(&m_notifications, &DesktopNotifications::actionInvoked, this,
            [this](int handle, const QString& key) {
                // Handle 0 means no notice is up, so a signal carrying 0 never matches; only a
                // click on the notice itself (the default key) opens the recent calls, and it also
                // clears the notice and count first.
                if (handle == 0 || handle != m_handle || key != kDefault)
                    return;
                recentCallsOpened();
                m_openRecentCalls();
            });
    connect(&m_notifications, &DesktopNotifications::dismissed, this, [this](int handle) {
        if (handle != 0 && handle == m_handle) {
            m_handle = 0;
            m_count = 0;
        }
    });
}

void MissedCallNotifier::missed(const QString& number, const QString& name)
{
    // A name "Ann" with number "555" gives "Ann (555)"; an empty name leaves just the number.
    const QString caller = name.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(name, number);
    // One notice stands for every call missed since the recent calls were last opened.
    if (m_handle)
        m_notifications.withdraw(m_handle);
    ++m_count;
    // On the third missed call the summary reads "3 missed calls" and the body "Last from" the
    // latest caller; on the first, the caller alone.
    const QString summary =
        m_count == 1 ? QStringLiteral("Missed call") : QStringLiteral("%1 missed calls").arg(m_count);
    const QString body = m_count == 1 ? caller : QStringLiteral("Last from %1").arg(caller);
    m_handle = m_notifications.show(DesktopNotifications::Kind::MissedCall, summary, body,
                                    {kDefault, QStringLiteral("Recent Calls")});
}

void MissedCallNotifier::recentCallsOpened()
{
    if (m_handle)
        m_notifications.withdraw(m_handle);
    m_handle = 0;
    m_count = 0;
}

void MissedCallNotifier::watch(QObject* recentCallsWindow)
{
    // The filter moves from the old window to the new one, and a null window just stops watching.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = recentCallsWindow;
    if (m_window)
        m_window->installEventFilter(this);
}

bool MissedCallNotifier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        recentCallsOpened();
    return QObject::eventFilter(watched, event);
}
