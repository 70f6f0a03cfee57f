#include "RecordingLogind.h"
#include "session/CallInhibitor.h"

#include <QDBusConnection>
#include <QTest>

// Runs in a private D-Bus session (dbus-run-session), where the test's own logind answers.
class TestCallInhibitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldWhileACallIsConnected()
    {
        QDBusConnection serverBus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
        RecordingLogind logind;
        QVERIFY(serverBus.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(QStringLiteral("org.freedesktop.login1")));

        bool connected = false;
        {
            CallInhibitor inhibitor(QDBusConnection::sessionBus(), [&] { return connected; });
            inhibitor.update();
            QVERIFY(!inhibitor.following()); // no call: nothing runs on its own
            QTest::qWait(700);
            QVERIFY(logind.requests.isEmpty());

            // A call event tells it of the connected call; it follows the call from then on.
            connected = true;
            inhibitor.update();
            QVERIFY(inhibitor.following());
            QTRY_VERIFY_WITH_TIMEOUT(inhibitor.holding(), 10000);
            QCOMPARE(
                logind.requests,
                (QList<QStringList>{{QStringLiteral("sleep:idle"), QStringLiteral("Quarn"),
                                     QStringLiteral("A call is in progress"), QStringLiteral("block")}}));
            QVERIFY(logind.held(0));
            QTest::qWait(700);
            QCOMPARE(logind.requests.size(), 1); // one lock for the whole call

            // The last call ends: the lock goes.
            connected = false;
            QTRY_VERIFY_WITH_TIMEOUT(!logind.held(0), 10000);
            QVERIFY(!inhibitor.holding());
            QVERIFY(!inhibitor.following());

            // The next call takes a new one; the phone exits during it.
            connected = true;
            inhibitor.update();
            QTRY_COMPARE_WITH_TIMEOUT(logind.requests.size(), 2, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(inhibitor.holding(), 10000);
            QVERIFY(logind.held(1));
        }
        QVERIFY(!logind.held(1));
        serverBus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }

    // No logind on the bus: the phone asks once per call and carries on.
    void noLogindNoLock()
    {
        bool connected = true;
        CallInhibitor inhibitor(QDBusConnection::sessionBus(), [&] { return connected; });
        inhibitor.update();
        QTest::qWait(1500);
        QVERIFY(!inhibitor.holding());
    }
};

QTEST_GUILESS_MAIN(TestCallInhibitor)
#include "tst_callinhibitor.moc"
