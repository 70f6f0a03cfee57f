#include "RecordingNotifications.h"
#include "notify/IncomingCallNotifier.h"

#include <QTest>

namespace {

// The phone as the notifier sees it: one offered call or none, a window shown or away.
struct PhoneRig
{
    IncomingCallNotifier::Offer offer;
    bool away = true;
    QList<int> answered;
    QList<int> declined;
    int connectedCall = -1;
    int broughtForward = 0;

    IncomingCallNotifier::Phone phone()
    {
        return {[this] { return offer; },
                [this] { return away; },
                [](const QString& number) -> std::optional<QString> {
                    if (number == QStringLiteral("200"))
                        return QStringLiteral("Bob Builder");
                    return std::nullopt;
                },
                [this](int callId) {
                    answered << callId;
                    offer = {};
                    connectedCall = callId;
                },
                [this](int callId) { declined << callId; },
                [this](int callId) { return callId == connectedCall; },
                [this] { ++broughtForward; }};
    }
};

// The notifier between the two, offered call 7 from "200" to begin with.
struct NotifierRig
{
    RecordingNotifications notifications;
    PhoneRig phone;
    IncomingCallNotifier notifier{notifications, phone.phone()};

    explicit NotifierRig(const QString& caller = QStringLiteral("200"), const QString& name = QString())
    {
        phone.offer = {7, caller, name};
    }
};

} // namespace

class TestIncomingCallNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsWhileAwayWithTheContactName_data()
    {
        QTest::addColumn<QString>("caller");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("body");
        QTest::newRow("contact") << "200"
                                 << ""
                                 << "Bob Builder";
        QTest::newRow("contact before the caller's own name") << "200"
                                                              << "Mallory"
                                                              << "Bob Builder";
        QTest::newRow("unknown number") << "300"
                                        << ""
                                        << "300";
        QTest::newRow("the caller's name with the number") << "300"
                                                           << "Alice Example"
                                                           << "Alice Example (300)";
    }

    void showsWhileAwayWithTheContactName()
    {
        QFETCH(QString, caller);
        QFETCH(QString, name);
        QFETCH(QString, body);
        NotifierRig r(caller, name);
        auto& [notifications, rig, notifier] = r;
        notifier.update();
        notifier.update();
        QCOMPARE(notifications.shown.size(), 1);
        QCOMPARE(notifications.shown[0].body, body);
        QCOMPARE(notifications.shown[0].actions,
                 (QStringList{"default", "Show", "answer", "Answer", "decline", "Decline"}));
    }

    void nothingWhileTheWindowIsShown()
    {
        NotifierRig r;
        auto& [notifications, rig, notifier] = r;
        rig.away = false;
        notifier.update();
        QVERIFY(notifications.shown.isEmpty());
        // Minimized while still offered: shown; the window back: withdrawn.
        rig.away = true;
        notifier.update();
        QCOMPARE(notifications.shown.size(), 1);
        rig.away = false;
        notifier.update();
        QCOMPARE(notifications.withdrawn, QList<int>{1});
    }

    void withdrawnWhenTheCallStopsBeingOffered()
    {
        NotifierRig r;
        auto& [notifications, rig, notifier] = r;
        notifier.update();
        rig.offer = {};
        notifier.update();
        QCOMPARE(notifications.withdrawn, QList<int>{1});
        // The next call gets a notice of its own.
        rig.offer = {8, "300", {}};
        notifier.update();
        QCOMPARE(notifications.shown.size(), 2);
        QCOMPARE(notifications.shown[1].body, QStringLiteral("300"));
    }

    // A call event starts it; it then follows the window by itself while a call is offered or
    // answered from a notice, and rests once no call needs it.
    void followsThePhoneOnlyWhileACallNeedsIt()
    {
        NotifierRig r;
        auto& [notifications, rig, notifier] = r;
        QVERIFY(!notifier.following());
        rig.away = false;
        notifier.update();
        QVERIFY(notifier.following());
        // The window goes away with nothing else happening: the notice comes on its own.
        rig.away = true;
        QTRY_COMPARE_WITH_TIMEOUT(notifications.shown.size(), 1, 10000);
        // Answered from the notice: still followed while connected.
        Q_EMIT notifications.actionInvoked(1, QStringLiteral("answer"));
        notifier.update();
        QVERIFY(notifier.following());
        rig.connectedCall = -1;
        notifier.update();
        QVERIFY(!notifier.following());
        QCOMPARE(notifications.shown.size(), 2);
        QCOMPARE(notifications.withdrawn, (QList<int>{1, 2}));
    }

    void actionsRunTheCallOperations_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stillOffered");
        QTest::addColumn<QList<int>>("answered");
        QTest::addColumn<QList<int>>("declined");
        QTest::newRow("answer") << "answer" << true << QList<int>{7} << QList<int>{};
        QTest::newRow("decline") << "decline" << true << QList<int>{} << QList<int>{7};
        QTest::newRow("answer after the caller gave up") << "answer" << false << QList<int>{} << QList<int>{};
        QTest::newRow("unknown key") << "open" << true << QList<int>{} << QList<int>{};
    }

    void actionsRunTheCallOperations()
    {
        QFETCH(QString, key);
        QFETCH(bool, stillOffered);
        QFETCH(QList<int>, answered);
        QFETCH(QList<int>, declined);
        NotifierRig r;
        auto& [notifications, rig, notifier] = r;
        notifier.update();
        if (!stillOffered)
            rig.offer = {9, "400", {}};
        Q_EMIT notifications.actionInvoked(1, key);
        QCOMPARE(rig.answered, answered);
        QCOMPARE(rig.declined, declined);
        QCOMPARE(notifications.withdrawn, QList<int>{1});
        // A stale handle does nothing.
        Q_EMIT notifications.actionInvoked(1, QStringLiteral("answer"));
        QCOMPARE(rig.answered, answered);
    }

    // Answered from the notice: a notice with Hang Up while the call is connected and the window is
    // still not active; it goes when the call ends. A click on a notice brings the phone forward.
    void afterAnswerHangUp()
    {
        NotifierRig r;
        auto& [notifications, rig, notifier] = r;
        notifier.update();
        Q_EMIT notifications.actionInvoked(1, QStringLiteral("default"));
        QCOMPARE(rig.broughtForward, 1);
        QVERIFY(notifications.withdrawn.isEmpty()); // the window's turn to take over

        Q_EMIT notifications.actionInvoked(1, QStringLiteral("answer"));
        QCOMPARE(rig.answered, QList<int>{7});
        notifier.update();
        QCOMPARE(notifications.shown.size(), 2);
        QCOMPARE(notifications.shown[1].summary, QStringLiteral("Call in progress"));
        QCOMPARE(notifications.shown[1].body, QStringLiteral("Bob Builder"));
        QCOMPARE(notifications.shown[1].actions, (QStringList{"default", "Show", "hangup", "Hang Up"}));

        Q_EMIT notifications.actionInvoked(2, QStringLiteral("hangup"));
        QCOMPARE(rig.declined, QList<int>{7});
        QCOMPARE(notifications.withdrawn, (QList<int>{1, 2}));
        notifier.update();
        QCOMPARE(notifications.shown.size(), 2);

        // Answered again on another call, which the far end ends: withdrawn.
        rig.offer = {8, "300", {}};
        notifier.update();
        Q_EMIT notifications.actionInvoked(3, QStringLiteral("answer"));
        notifier.update();
        QCOMPARE(notifications.shown.size(), 4);
        rig.connectedCall = -1;
        notifier.update();
        QCOMPARE(notifications.withdrawn.last(), 4);
    }

    void aDismissedNoticeStaysAwayForThatCall()
    {
        NotifierRig r;
        auto& [notifications, rig, notifier] = r;
        notifier.update();
        Q_EMIT notifications.dismissed(1);
        notifier.update();
        QCOMPARE(notifications.shown.size(), 1);
        QVERIFY(notifications.withdrawn.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIncomingCallNotifier)
#include "tst_incomingcallnotifier.moc"
