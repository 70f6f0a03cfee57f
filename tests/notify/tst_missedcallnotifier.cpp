/*
 * Checks MissedCallNotifier against a RecordingNotifications that numbers handles from 1, so each
 * expected handle is the order in which notices were shown. A missed call either shows a notice or
 * replaces the one already up, with a running count in its summary. A "default" click on the
 * current handle, the watched window being shown, or a close by the user each ends the notice.
 * After any of these, the count starts over.
 */
#include "RecordingNotifications.h"
#include "notify/MissedCallNotifier.h"

#include <QTest>

namespace {

// Members are built in the order they are declared, so the recorder and the counter exist before
// the notifier captures them.
struct MissedRig
{
    RecordingNotifications notifications;
    int opened = 0;
    // The lambda stands for opening the recent calls, and opened counts how often that happens.
    MissedCallNotifier notifier{notifications, [this] { ++opened; }};
};

} // namespace

class TestMissedCallNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMissedCallLeavesANotice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        QTest::newRow("number only") << ""
                                     << "300";
        QTest::newRow("with the caller's name") << "Alice Example"
                                                << "Alice Example (300)";
    }

    void aMissedCallLeavesANotice()
    {
        QFETCH(QString, name);
        MissedRig rig;
        rig.notifier.missed(QStringLiteral("300"), name);
        QCOMPARE(rig.notifications.shown.size(), 1);
        const RecordingNotifications::Shown& shown = rig.notifications.shown[0];
        QCOMPARE(shown.kind, DesktopNotifications::Kind::MissedCall);
        QCOMPARE(shown.summary, QStringLiteral("Missed call"));
        // The row's body is "300" alone when no name is given, and "Alice Example (300)" when one
        // is.
        QTEST(shown.body, "body");
        QCOMPARE(shown.actions, (QStringList{"default", "Recent Calls"}));
        QVERIFY(rig.notifications.withdrawn.isEmpty());
    }

    void furtherMissedCallsReplaceTheNotice()
    {
        MissedRig rig;
        rig.notifier.missed(QStringLiteral("300"), QString());
        rig.notifier.missed(QStringLiteral("400"), QStringLiteral("Bob"));
        // The second call withdraws handle 1 and shows handle 2 in its place, instead of stacking
        // notices.
        QCOMPARE(rig.notifications.withdrawn, QList<int>{1});
        QCOMPARE(rig.notifications.shown.size(), 2);
        QCOMPARE(rig.notifications.shown[1].summary, QStringLiteral("2 missed calls"));
        // The count becomes 2 in the summary, while the body names only the latest caller.
        QCOMPARE(rig.notifications.shown[1].body, QStringLiteral("Last from Bob (400)"));
    }

    // A click on the notice opens the recent calls and takes the notice away; other keys and other
    // notices' clicks do nothing.
    void aClickOpensTheRecentCalls()
    {
        MissedRig rig;
        rig.notifier.missed(QStringLiteral("300"), QString());
        // Handle 2 has not been issued yet, so its click must be ignored.
        Q_EMIT rig.notifications.actionInvoked(2, QStringLiteral("default"));
        // This is the right handle but an unknown key, so nothing is opened.
        Q_EMIT rig.notifications.actionInvoked(1, QStringLiteral("answer"));
        QCOMPARE(rig.opened, 0);
        Q_EMIT rig.notifications.actionInvoked(1, QStringLiteral("default"));
        QCOMPARE(rig.opened, 1);
        QCOMPARE(rig.notifications.withdrawn, QList<int>{1});
        // The count starts again.
        rig.notifier.missed(QStringLiteral("400"), QString());
        // The summary is back to the singular, which shows the count was reset by the click.
        QCOMPARE(rig.notifications.shown.last().summary, QStringLiteral("Missed call"));
    }

    void openingTheRecentCallsWithdrawsIt()
    {
        MissedRig rig;
        QObject window;
        rig.notifier.watch(&window);
        rig.notifier.missed(QStringLiteral("300"), QString());
        // Hiding the window leaves the notice up.
        QEvent hide(QEvent::Hide);
        QCoreApplication::sendEvent(&window, &hide);
        QVERIFY(rig.notifications.withdrawn.isEmpty());
        QEvent show(QEvent::Show);
        // Showing the watched window counts as opening the recent calls, so the notice is
        // withdrawn without calling the callback.
        QCoreApplication::sendEvent(&window, &show);
        QCOMPARE(rig.notifications.withdrawn, QList<int>{1});
        // Shown again with no notice up: nothing to withdraw.
        QCoreApplication::sendEvent(&window, &show);
        QCOMPARE(rig.notifications.withdrawn, QList<int>{1});
        QCOMPARE(rig.opened, 0);
    }

    void aNoticeTheUserClosedIsNotWithdrawn()
    {
        MissedRig rig;
        rig.notifier.missed(QStringLiteral("300"), QString());
        Q_EMIT rig.notifications.dismissed(1);
        // The notice is already gone, so nothing is withdrawn, but the count still resets.
        rig.notifier.recentCallsOpened();
        QVERIFY(rig.notifications.withdrawn.isEmpty());
        rig.notifier.missed(QStringLiteral("400"), QString());
        QCOMPARE(rig.notifications.shown.last().summary, QStringLiteral("Missed call"));
    }
};

QTEST_GUILESS_MAIN(TestMissedCallNotifier)
#include "tst_missedcallnotifier.moc"
