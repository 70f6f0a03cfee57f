// A notification server for tests on a real desktop session: it takes the name
// org.freedesktop.Notifications on the session bus, prints one line per notification
// ("notify <id> <body> | <actions>") and per withdrawal ("close <id>"), and with --invoke KEY
// invokes that action a second after each notification that offers it.
#include "RecordingNotificationServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const qsizetype invokeAt = arguments.indexOf(QStringLiteral("--invoke"));
    const QString invoke = invokeAt > 0 ? arguments.value(invokeAt + 1) : QString();

    QDBusConnection bus = QDBusConnection::sessionBus();
    RecordingNotificationServer server(bus);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "notification_server: cannot take org.freedesktop.Notifications\n");
        return 1;
    }
    QObject::connect(&server, &RecordingNotificationServer::notified,
                     [&](uint id, const QString& body, const QStringList& actions) {
                         std::printf("notify %u %s | %s\n", id, qPrintable(body),
                                     qPrintable(actions.join(QLatin1Char(' '))));
                         std::fflush(stdout);
                         if (!invoke.isEmpty() && actions.contains(invoke))
                             QTimer::singleShot(1000, &server, [&server, id, invoke] {
                                 server.emitSignal("ActionInvoked", {id, invoke});
                             });
                     });
    QObject::connect(&server, &RecordingNotificationServer::withdrawn, [](uint id) {
        std::printf("close %u\n", id);
        std::fflush(stdout);
    });
    return application.exec();
}
