/*
 * Talks to the freedesktop notification service over D-Bus, and every call is asynchronous. The
 * phone's own handles are handed out at once, while the server's ids arrive later and are kept in
 * m_serverIds. m_withdrawn remembers handles withdrawn before their id arrived, so the reply
 * closes them straight away. The server's ActionInvoked and NotificationClosed signals are mapped
 * back to handles before being re-emitted, and a capabilities query at construction decides
 * whether bodies are HTML-escaped.
 */
#include "notify/FreedesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

FreedesktopNotifications::FreedesktopNotifications(const QString& iconName, QDBusConnection bus,
                                                   QObject* parent)
    : DesktopNotifications(parent), m_bus(std::move(bus)), m_iconName(iconName)
{
    // Without a bus no signal is connected, and show() still hands out handles as usual.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    auto* capabilities =
        new QDBusPendingCallWatcher(m_bus.asyncCall(QDBusMessage::createMethodCall(
                                        kService, kPath, kInterface, QStringLiteral("GetCapabilities"))),
                                    this);
    connect(capabilities, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // deleteLater is used because the watcher is still in use while its own finished signal is
        // being delivered.
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        if (!reply.isError())
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
    });
}

int FreedesktopNotifications::show(Kind kind, const QString& summary, const QString& body,
                                   const QStringList& actions)
{
    // The handle is taken before the bus check, so it is valid even when nothing is sent.
    const int handle = m_nextHandle++;
    if (!m_bus.isConnected())
        return handle;
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    const bool incoming = kind == Kind::IncomingCall;
    // In the notification spec's byte hint, urgency 2 is critical and 1 is normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(incoming ? 2 : 1));
    hints.insert(QStringLiteral("category"),
                 incoming ? QStringLiteral("call.incoming") : QStringLiteral("call.unanswered"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.quarn.Quarn"));
    hints.insert(QStringLiteral("resident"), true);
    // The phone rings itself.
    if (incoming)
        hints.insert(QStringLiteral("suppress-sound"), true);
    // A server that reads markup in the body must not take a caller's name for markup.
    const QString shownBody = m_bodyMarkup ? body.toHtmlEscaped() : body;
    // Arguments in Notify's order: application name, replaces-id 0 for a new notification, icon,
    // summary, body, actions, hints, and an expiry of 0, which the spec defines as never expiring.
    notify << QStringLiteral("Quarn") << uint(0) << m_iconName << summary << shownBody << actions << hints
           << int(0);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, handle](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError())
            return;
        // withdraw() came before this reply, so the server's notification is closed now instead of
        // being recorded.
        if (m_withdrawn.remove(handle)) {
            m_bus.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("CloseNotification"))
                            << reply.value());
            return;
        }
        m_serverIds.insert(handle, reply.value());
    });
    return handle;
}

void FreedesktopNotifications::withdraw(int handle)
{
    if (!m_bus.isConnected())
        return;
    const auto id = m_serverIds.constFind(handle);
    if (id == m_serverIds.constEnd()) {
        // Only handles in the issued range are remembered, so that the reply to show() can close
        // them; any other handle is ignored.
        if (handle > 0 && handle < m_nextHandle)
            m_withdrawn.insert(handle);
        return;
    }
    m_bus.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"))
        << *id);
    m_serverIds.remove(handle);
}

int FreedesktopNotifications::handleFor(uint id) const
{
    // A linear search from server id back to handle; 0 means the id is not one of ours or is
    // already gone.
    for (auto it = m_serverIds.constBegin(); it != m_serverIds.constEnd(); ++it) {
        if (it.value() == id)
            return it.key();
    }
    return 0;
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& key)
{
    if (const int handle = handleFor(id))
        Q_EMIT actionInvoked(handle, key);
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint)
{
    const int handle = handleFor(id);
    if (!handle)
        return;
    // Forgetting the id first means a later withdraw() for this handle sends nothing.
    m_serverIds.remove(handle);
    Q_EMIT dismissed(handle);
}
