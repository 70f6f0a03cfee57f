#pragma once

#include <QObject>
#include <QString>

#include <functional>

class DesktopNotifications;

// The notice of calls that rang unanswered: the latest caller, and how many were missed since the
// recent calls were last looked at. A click on it opens the recent calls; opening them (from the
// notice or the phone window) withdraws it, as does the user closing it.
class MissedCallNotifier : public QObject
{
    Q_OBJECT
public:
    MissedCallNotifier(DesktopNotifications& notifications, std::function<void()> openRecentCalls,
                       QObject* parent = nullptr);

    // A call from `number` ended without being answered; `name` is the caller's as the phone shows
    // it (the contact's, or the display name the caller sent), empty when none.
    void missed(const QString& number, const QString& name);
    // The recent calls window came into view.
    void recentCallsOpened();
    // Calls recentCallsOpened() whenever `recentCallsWindow` is shown.
    void watch(QObject* recentCallsWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DesktopNotifications& m_notifications;
    std::function<void()> m_openRecentCalls;
    QObject* m_window = nullptr;
    int m_handle = 0; // the notice on screen, 0 when none
    int m_count = 0;  // missed calls the notice stands for
};
