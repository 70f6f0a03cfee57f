#pragma once

#include "notify/DesktopNotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QSet>

// DesktopNotifications on the org.freedesktop.Notifications service of the session bus. Every call
// is asynchronous, so a slow or absent server never holds up the window; without one, nothing shows.
class FreedesktopNotifications : public DesktopNotifications
{
    Q_OBJECT
public:
    explicit FreedesktopNotifications(const QString& iconName,
                                      QDBusConnection bus = QDBusConnection::sessionBus(),
                                      QObject* parent = nullptr);

    int show(Kind kind, const QString& summary, const QString& body, const QStringList& actions) override;
    void withdraw(int handle) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& key);
    void onNotificationClosed(uint id, uint reason);

private:
    int handleFor(uint id) const;

    QDBusConnection m_bus;
    QString m_iconName;
    int m_nextHandle = 1;
    QHash<int, uint> m_serverIds; // handle -> the server's id, once it answered
    QSet<int> m_withdrawn;        // handles withdrawn before the server answered
    // The server reads markup in the body (its capabilities say so); until it answered, assumed.
    bool m_bodyMarkup = true;
};
