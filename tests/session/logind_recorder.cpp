// A logind stand-in for tests on a real desktop session: it takes org.freedesktop.login1 on the
// system bus (DBUS_SYSTEM_BUS_ADDRESS points at a bus of the test's own) and prints one line per
// inhibitor lock taken ("inhibit <n> <what> <who> <mode>") and per lock let go ("release <n>").
#include "RecordingLogind.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    RecordingLogind logind;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.login1"))) {
        std::fprintf(stderr, "logind_recorder: cannot take org.freedesktop.login1\n");
        return 1;
    }
    qsizetype reported = 0;
    QList<bool> released;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (; reported < logind.requests.size(); ++reported) {
            const QStringList& request = logind.requests.at(reported);
            std::printf("inhibit %lld %s %s %s\n", static_cast<long long>(reported),
                        qPrintable(request.at(0)), qPrintable(request.at(1)), qPrintable(request.at(3)));
            released << false;
        }
        for (qsizetype i = 0; i < released.size(); ++i) {
            if (!released.at(i) && !logind.held(int(i))) {
                released[i] = true;
                std::printf("release %lld\n", static_cast<long long>(i));
            }
        }
        std::fflush(stdout);
    });
    poll.start(200);
    return application.exec();
}
