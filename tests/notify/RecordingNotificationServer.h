/*
 * A fake notification server that a test exports on its private session bus under the
 * org.freedesktop.Notifications interface. Notify and CloseNotification record their arguments in
 * public lists and re-emit them as Qt signals that tests can wait on. emitSignal sends signals on
 * the service's path and interface to imitate events coming from the server.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server on the private session bus the test runs in: it records what it is asked
// and emits the service's signals on request.
class RecordingNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit RecordingNotificationServer(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QStringList summaries;
    QStringList bodies;
    QList<QStringList> actions;
    QList<uint> closed;
    QVariantMap lastHints;
    // GetCapabilities returns this list; a test can change it before the client asks.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body-markup")};

    // Sends on the bus given to the constructor, so the client only sees the signal if it listens
    // on that same bus.
    void emitSignal(const char* name, const QVariantList& arguments)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QLatin1String(name));
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actionList, const QVariantMap& hints, int)
    {
        summaries << summary;
        bodies << body;
        actions << actionList;
        lastHints = hints;
        // Ids are 40 plus the count after appending, so the first call returns 41 and the second
        // 42. The signal and the return value carry the same id, and the replaces-id argument is
        // ignored.
        Q_EMIT notified(uint(40 + summaries.size()), body, actionList);
        return uint(40 + summaries.size());
    }
    void CloseNotification(uint id)
    {
        closed << id;
        Q_EMIT withdrawn(id);
    }

Q_SIGNALS:
    void notified(uint id, const QString& body, const QStringList& actions);
    void withdrawn(uint id);

private:
    QDBusConnection m_bus;
};
