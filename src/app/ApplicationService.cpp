#include "app/ApplicationService.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");
const QString kToken = QStringLiteral("activation-token");
const QString kStartupId = QStringLiteral("desktop-startup-id");

} // namespace

ApplicationService::ApplicationService(QObject* parent) : QObject(parent) {}

bool ApplicationService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected() || !bus.registerObject(objectPath(), this, QDBusConnection::ExportAllSlots))
        return false;
    if (bus.registerService(serviceName()))
        return true;
    bus.unregisterObject(objectPath());
    return false;
}

QVariantMap ApplicationService::startPlatformData()
{
    QVariantMap platformData;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        platformData.insert(kToken, token);
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        platformData.insert(kStartupId, id);
    return platformData;
}

bool ApplicationService::forward(QDBusConnection bus, const QString& address, const QVariantMap& platformData,
                                 int timeoutMilliseconds)
{
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(serviceName()))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), objectPath(), kInterface,
                                                       address.isEmpty() ? QStringLiteral("Activate")
                                                                         : QStringLiteral("Open"));
    if (address.isEmpty())
        call << platformData;
    else
        call << QStringList{address} << platformData;
    // A phone that went away meanwhile is not started again by the bus: the socket is tried instead.
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, timeoutMilliseconds).type() == QDBusMessage::ReplyMessage;
}

void ApplicationService::Activate(const QVariantMap& platformData)
{
    take(platformData, QString());
}

void ApplicationService::Open(const QStringList& uris, const QVariantMap& platformData)
{
    // The phone takes one number at a time: the first address.
    take(platformData, uris.value(0));
}

void ApplicationService::ActivateAction(const QString& actionName, const QVariantList&,
                                        const QVariantMap& platformData)
{
    // The one action the phone has: bring it forward.
    if (actionName == QStringLiteral("show"))
        take(platformData, QString());
}

void ApplicationService::take(const QVariantMap& platformData, const QString& address)
{
    // The caller is answered at once; the request is taken from the event loop. What it brings up
    // (a box asking about a link's cost) waits for the user, and a second start left waiting on the
    // bus meanwhile would give up and send the same link again through the socket.
    QMetaObject::invokeMethod(
        this,
        [this, platformData, address] {
            // The window system reads the token when the window next asks to be activated.
            if (const QString token = platformData.value(kToken).toString(); !token.isEmpty())
                qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
            if (const QString id = platformData.value(kStartupId).toString(); !id.isEmpty())
                qputenv("DESKTOP_STARTUP_ID", id.toUtf8());
            Q_EMIT requested(address);
        },
        Qt::QueuedConnection);
}
