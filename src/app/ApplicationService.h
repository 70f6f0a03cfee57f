#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The running phone on the session bus as the desktop expects an application to be: it owns the name
// of its desktop entry and answers org.freedesktop.Application, so that the desktop starts or raises
// it through the bus (the entry says DBusActivatable) and hands it links. A second start reaches the
// running phone the same way, with its activation token, so that the window really comes forward
// under Wayland and under focus-stealing prevention.
class ApplicationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    static QString serviceName() { return QStringLiteral("org.quarn.Quarn"); }
    static QString objectPath() { return QStringLiteral("/org/quarn/Quarn"); }

    explicit ApplicationService(QObject* parent = nullptr);

    // Takes the name on `bus`. False when the bus is absent or the name is taken.
    bool registerOn(QDBusConnection bus);

    // From a second start: hands `address` (empty: show the window) and the start's activation
    // tokens to the phone that owns the name on `bus`, without starting one. False when none took it.
    static bool forward(QDBusConnection bus, const QString& address, const QVariantMap& platformData,
                        int timeoutMilliseconds = 3000);

    // The activation tokens this process was started with (Wayland's and the X11 startup id), as
    // platform data. Read them before the application object exists: it consumes the variables.
    static QVariantMap startPlatformData();

public Q_SLOTS:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

Q_SIGNALS:
    // The window is wanted; with an address, a link's. Any activation token was put in place first.
    // Emitted from the event loop, after the bus call was answered.
    void requested(const QString& address);

private:
    void take(const QVariantMap& platformData, const QString& address);
};
