/*
 * Drives FreedesktopNotifications against a RecordingNotificationServer that owns
 * org.freedesktop.Notifications on a second, named connection to the session bus, so each request
 * and signal crosses the bus. Each test registers the server first, then builds the client and
 * checks what the server recorded, including bodies, summaries, hints, actions and closed ids.
 * Server-side signals stand in for user clicks and closes. The assertions rely on the server
 * handing out ids 41, 42 and 43 in order. Each test disconnects the "server" connection by name at
 * its end, so the next test can open it afresh.
 */
#include "RecordingNotificationServer.h"
#include "notify/FreedesktopNotifications.h"
#include "notify/MissedCallNotifier.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

// Runs in a private D-Bus session (dbus-run-session), never on the user's.
class TestFreedesktopNotifications : public QObject
{
    Q_OBJECT

    QDBusConnection serverBus()
    {
        // Named connections are shared by name, so this returns the one still open unless the
        // previous test called disconnectFromBus("server").
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"));
    }

private Q_SLOTS:
    void showActWithdraw()
    {
        QDBusConnection bus = serverBus();
        QVERIFY(bus.isConnected());
        // The server is exported with ExportAllSlots, so its slots become the bus methods the
        // client calls.
        RecordingNotificationServer server(bus);
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        FreedesktopNotifications notifications(QStringLiteral("org.quarn.Quarn"));
        QSignalSpy actions(&notifications, &DesktopNotifications::actionInvoked);
        QSignalSpy dismissed(&notifications, &DesktopNotifications::dismissed);
        // The returned handle is the client's own number, and the server's id is mapped to it only
        // once the Notify reply comes back.
        const int first =
            notifications.show(DesktopNotifications::Kind::IncomingCall, QStringLiteral("Incoming call"),
                               QStringLiteral("Bob"), {QStringLiteral("answer"), QStringLiteral("Answer")});
        QTRY_COMPARE_WITH_TIMEOUT(server.bodies, QStringList{QStringLiteral("Bob")}, 10000);
        QCOMPARE(server.actions.at(0), (QStringList{QStringLiteral("answer"), QStringLiteral("Answer")}));
        QCOMPARE(server.lastHints.value(QStringLiteral("category")).toString(),
                 QStringLiteral("call.incoming"));
        // Without this wait, the ActionInvoked signal below could arrive before the client knows
        // that id 41 is its `first`.
        QTest::qWait(200); // the reply with the server's id

        // The server's id 41 is the phone's `first`; signals about other ids are not ours.
        server.emitSignal("ActionInvoked", {uint(99), QStringLiteral("answer")});
        server.emitSignal("ActionInvoked", {uint(41), QStringLiteral("answer")});
        // Exactly one action signal shows that the signal for id 99 was dropped and only the one
        // for 41 was translated.
        QTRY_COMPARE_WITH_TIMEOUT(actions.size(), 1, 10000);
        QCOMPARE(actions.at(0).at(0).toInt(), first);
        QCOMPARE(actions.at(0).at(1).toString(), QStringLiteral("answer"));

        // The client is given its own handle, and the server must see the bus id 41 in its close
        // request.
        notifications.withdraw(first);
        QTRY_COMPARE_WITH_TIMEOUT(server.closed, QList<uint>{41}, 10000);

        // Only one Notify has been sent so far, so lastHints still holds the incoming call's
        // hints, and an incoming call asks the server to stay silent.
        QVERIFY(server.lastHints.value(QStringLiteral("suppress-sound")).toBool());

        // A missed call's notice, closed by the user: reported once.
        const int second = notifications.show(DesktopNotifications::Kind::MissedCall,
                                              QStringLiteral("Missed call"), QStringLiteral("300"),
                                              {QStringLiteral("default"), QStringLiteral("Recent Calls")});
        // This is the second Notify, so the server gives it id 42, which the close signal below
        // names.
        QTRY_COMPARE_WITH_TIMEOUT(server.bodies.size(), 2, 10000);
        QCOMPARE(server.lastHints.value(QStringLiteral("category")).toString(),
                 QStringLiteral("call.unanswered"));
        QVERIFY(!server.lastHints.contains(QStringLiteral("suppress-sound")));
        QTest::qWait(200);
        // Reason 2 is a close by the user, so the client reports it as dismissed and does not send
        // its own close.
        server.emitSignal("NotificationClosed", {uint(42), uint(2)});
        QTRY_COMPARE_WITH_TIMEOUT(dismissed.size(), 1, 10000);
        QCOMPARE(dismissed.at(0).at(0).toInt(), second);

        // Withdrawn before the server answered: closed as soon as its id is known.
        const int third = notifications.show(DesktopNotifications::Kind::IncomingCall,
                                             QStringLiteral("Incoming call"), QStringLiteral("400"), {});
        notifications.withdraw(third);
        // 42 is absent because the user closed that notice, and 43 shows that the early withdraw
        // was held until the reply arrived.
        QTRY_COMPARE_WITH_TIMEOUT(server.closed, (QList<uint>{41, 43}), 10000);
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        // Unregistering the service and dropping the connection lets the next test take the name
        // again.
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    // A caller's name reaches a server that reads markup as text, and one that does not unchanged;
    // the phone's ring is the only sound.
    void callerNameIsNeverMarkup_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        // Under markup, every <, > and & in the name must arrive as an entity, so no tag or link
        // is rendered.
        QTest::newRow("server reads markup") << true << "&lt;b&gt;Eve&lt;/b&gt; &amp; Co &lt;a href=x&gt;";
        QTest::newRow("plain-text server") << false << "<b>Eve</b> & Co <a href=x>";
    }

    void callerNameIsNeverMarkup()
    {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        QDBusConnection bus = serverBus();
        RecordingNotificationServer server(bus);
        // Advertising only "actions" makes this server plain-text, so the client must send the
        // name exactly as given.
        if (!markup)
            server.capabilities = QStringList{QStringLiteral("actions")};
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        FreedesktopNotifications notifications(QStringLiteral("org.quarn.Quarn"));
        // This gives the client time to learn the server's capabilities before it decides whether
        // to escape.
        QTest::qWait(300); // the server's capabilities
        notifications.show(DesktopNotifications::Kind::IncomingCall, QStringLiteral("Incoming call"),
                           QStringLiteral("<b>Eve</b> & Co <a href=x>"), {});
        QTRY_COMPARE_WITH_TIMEOUT(server.bodies, QStringList{body}, 10000);
        // suppress-sound is sent in both rows, so the ringing comes only from the phone.
        QCOMPARE(server.lastHints.value(QStringLiteral("suppress-sound")).toBool(), true);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    // A missed call's notice on the bus: a click on it opens the recent calls and closes it.
    void missedCallNoticeOpensTheRecentCalls()
    {
        QDBusConnection bus = serverBus();
        RecordingNotificationServer server(bus);
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        FreedesktopNotifications notifications(QStringLiteral("org.quarn.Quarn"));
        int opened = 0;
        // The callback only counts calls, so the test can see that a click reached it.
        MissedCallNotifier missed(notifications, [&] { ++opened; });
        missed.missed(QStringLiteral("300"), QStringLiteral("Alice"));
        QTRY_COMPARE_WITH_TIMEOUT(server.bodies, QStringList{QStringLiteral("Alice (300)")}, 10000);
        QCOMPARE(server.summaries, QStringList{QStringLiteral("Missed call")});
        QCOMPARE(server.lastHints.value(QStringLiteral("category")).toString(),
                 QStringLiteral("call.unanswered"));
        QTest::qWait(200); // the reply with the server's id

        server.emitSignal("ActionInvoked", {uint(41), QStringLiteral("default")});
        QTRY_COMPARE_WITH_TIMEOUT(opened, 1, 10000);
        // The click both opens the recent calls and closes the notice on the server, under the id
        // 41 from the first Notify.
        QTRY_COMPARE_WITH_TIMEOUT(server.closed, QList<uint>{41}, 10000);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    void harmlessWithoutAServer()
    {
        // No server is registered in this test, so show must still return a nonzero handle and
        // withdraw must not fail.
        FreedesktopNotifications onBus(QStringLiteral("org.quarn.Quarn"));
        const int handle = onBus.show(DesktopNotifications::Kind::IncomingCall,
                                      QStringLiteral("Incoming call"), QStringLiteral("Bob"), {});
        QVERIFY(handle != 0);
        onBus.withdraw(handle);
        // A handle that was never issued must be ignored.
        onBus.withdraw(12345);

        // The bus path does not exist, so this connection is never connected, yet show and
        // withdraw must still behave.
        FreedesktopNotifications noBus(
            QStringLiteral("org.quarn.Quarn"),
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                          QStringLiteral("nowhere")));
        QVERIFY(noBus.show(DesktopNotifications::Kind::IncomingCall, QStringLiteral("Incoming call"),
                           QStringLiteral("Bob"), {}) != 0);
        noBus.withdraw(1);
        // This lets any pending replies or errors be handled before the clients are destroyed.
        QTest::qWait(300);
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotifications)
#include "tst_freedesktopnotifications.moc"
