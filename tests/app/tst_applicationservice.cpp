#include "app/ApplicationService.h"

#include <QDBusConnection>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// A second start is a process of its own with a bus connection of its own; a thread stands in for
// it, so that the running phone's event loop answers meanwhile.
bool forwardFromAnotherStart(const QString& address, const QVariantMap& platformData, int timeout = 5000)
{
    bool taken = false;
    QThread* start = QThread::create([&] {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second"));
        taken = ApplicationService::forward(bus, address, platformData, timeout);
        QDBusConnection::disconnectFromBus(QStringLiteral("second"));
    });
    start->start();
    while (!start->wait(10))
        QCoreApplication::processEvents();
    delete start;
    return taken;
}

} // namespace

// Runs in a private D-Bus session (dbus-run-session), never on the user's.
class TestApplicationService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nobodyToForwardTo() { QVERIFY(!forwardFromAnotherStart(QStringLiteral("sip:1@h"), {})); }

    void aSecondStartReachesTheRunningPhone()
    {
        qunsetenv("XDG_ACTIVATION_TOKEN");
        ApplicationService phone;
        QSignalSpy requested(&phone, &ApplicationService::requested);
        QVERIFY(phone.registerOn(QDBusConnection::sessionBus()));
        ApplicationService other;
        QVERIFY(!other.registerOn(QDBusConnection::sessionBus())); // one phone owns the name

        // A link, with the second start's token: the token is in place before the window is asked for.
        QString tokenAtRequest;
        connect(&phone, &ApplicationService::requested, this,
                [&] { tokenAtRequest = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); });
        QVERIFY(forwardFromAnotherStart(QStringLiteral("tel:+123"),
                                        {{QStringLiteral("activation-token"), QStringLiteral("token-42")}}));
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 5000);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("tel:+123"));
        QCOMPARE(tokenAtRequest, QStringLiteral("token-42"));

        // A plain start: Activate, a request to show.
        QVERIFY(forwardFromAnotherStart(QString(), {}));
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 2, 5000);
        QCOMPARE(requested.at(1).at(0).toString(), QString());

        // The desktop's own calls.
        phone.ActivateAction(QStringLiteral("show"), {}, {});
        phone.ActivateAction(QStringLiteral("unknown"), {}, {});
        phone.Open({QStringLiteral("sip:1@h"), QStringLiteral("sip:2@h")}, {});
        QTRY_COMPARE(requested.size(), 4);
        QCOMPARE(requested.at(2).at(0).toString(), QString());
        QCOMPARE(requested.at(3).at(0).toString(), QStringLiteral("sip:1@h"));
    }

    // While the link's box waits for the user (longer than a second start waits for an answer), the
    // bus call that brought the link has long been answered: the second start does not fall back to
    // the socket and send it again.
    void theBusIsAnsweredBeforeTheLinkIsOffered()
    {
        ApplicationService phone;
        QVERIFY(phone.registerOn(QDBusConnection::sessionBus()));
        QStringList offered;
        connect(&phone, &ApplicationService::requested, this, [&](const QString& address) {
            offered << address;
            QEventLoop box; // a modal box that the user answers after four seconds
            QTimer::singleShot(4000, &box, &QEventLoop::quit);
            box.exec();
        });
        // Taken only if answered within the three seconds a second start waits.
        QVERIFY(forwardFromAnotherStart(QStringLiteral("tel:0019005550100"), {}, 3000));
        QTRY_COMPARE(offered, QStringList{QStringLiteral("tel:0019005550100")});
        QDBusConnection::sessionBus().unregisterService(ApplicationService::serviceName());
        QDBusConnection::sessionBus().unregisterObject(ApplicationService::objectPath());
    }
};

QTEST_GUILESS_MAIN(TestApplicationService)
#include "tst_applicationservice.moc"
