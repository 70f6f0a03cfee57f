#include "session/CallInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInhibit, "quarn.inhibit", QtWarningMsg)

CallInhibitor::CallInhibitor(QDBusConnection bus, std::function<bool()> callConnected, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_callConnected(std::move(callConnected))
{
    m_poll.setInterval(500);
    connect(&m_poll, &QTimer::timeout, this, &CallInhibitor::update);
}

CallInhibitor::~CallInhibitor()
{
    release();
}

void CallInhibitor::update()
{
    const bool wanted = m_callConnected();
    // A call becomes connected only through a call event, which calls update().
    if (wanted && !m_poll.isActive())
        m_poll.start();
    if (!wanted) {
        release();
        m_refused = false;
        m_poll.stop(); // a lock that logind grants after the call lets go at once
        return;
    }
    if (holding() || m_asking || m_refused || !m_bus.isConnected())
        return;
    m_asking = true;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep:idle") << QStringLiteral("Quarn")
            << QStringLiteral("A call is in progress") << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(inhibit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
        if (reply.isError()) {
            // Asked again with the next call, not over and over during this one.
            qCDebug(lcInhibit) << "no inhibitor lock:" << reply.error().message();
            m_refused = true;
            return;
        }
        m_lock = reply.value();
        // The call may have ended while logind answered.
        if (!m_callConnected())
            release();
    });
}

void CallInhibitor::release()
{
    // QDBusUnixFileDescriptor holds a duplicate of the lock's descriptor; dropping it closes it.
    m_lock = QDBusUnixFileDescriptor();
}
