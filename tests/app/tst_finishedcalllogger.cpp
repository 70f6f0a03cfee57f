/*
 * Feeds one LineRecord to FinishedCallLogger and checks what RecentCalls records. The rows show
 * how category follows phase and direction: a line still Dialing, or Connected with direction 'C',
 * is Dialed; Offered is Missed; Connected with 'I' is Received. The number comes from dialedNumber
 * for placed calls and from callerNumber for offered ones.
 */
#include "app/FinishedCallLogger.h"
#include "contacts/ContactList.h"
#include "history/CallClock.h"
#include "history/RecentCalls.h"
#include "phone/LineRecord.h"

#include <QTest>

// Lets CallCategory serve as a QTest column type.
Q_DECLARE_METATYPE(CallCategory)

// A finished call on a phone line reaches the call log in the right category, with the right number
// and duration.
class TestFinishedCallLogger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesReachTheLog_data()
    {
        QTest::addColumn<LineRecord>("line");
        QTest::addColumn<CallCategory>("category");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("duration");

        LineRecord cancelled;
        // A call dropped while still dialing is logged as Dialed with an empty duration.
        cancelled.phase = LinePhase::Dialing;
        cancelled.dialedNumber = QStringLiteral("5551000");
        QTest::newRow("placed, never answered")
            << cancelled << CallCategory::Dialed << "5551000" << QString();

        LineRecord dialed;
        dialed.phase = LinePhase::Connected;
        dialed.direction = 'C';
        dialed.dialedNumber = QStringLiteral("5552000");
        dialed.durationText = QStringLiteral("00:01:05");
        QTest::newRow("placed and connected") << dialed << CallCategory::Dialed << "5552000"
                                              << "00:01:05";

        // An offered call never answered counts as Missed, with direction left at its default.
        LineRecord missed;
        missed.phase = LinePhase::Offered;
        missed.callerNumber = QStringLiteral("5553000");
        QTest::newRow("offered, never answered") << missed << CallCategory::Missed << "5553000" << QString();

        LineRecord received;
        received.phase = LinePhase::Connected;
        received.direction = 'I';
        received.callerNumber = QStringLiteral("5554000");
        received.durationText = QStringLiteral("00:00:09");
        QTest::newRow("offered and connected") << received << CallCategory::Received << "5554000"
                                               << "00:00:09";
    }

    void linesReachTheLog()
    {
        QFETCH(LineRecord, line);
        QFETCH(CallCategory, category);
        ContactList contacts;
        SystemCallClock clock;
        RecentCalls recentCalls(contacts, clock);
        FinishedCallLogger logger(recentCalls);
        QStringList missedNumbers;
        logger.setMissedCallHandler([&](const LineRecord& missed) { missedNumbers << missed.callerNumber; });

        logger.updaterecentcall(line);

        int logged = 0;
        // Adding up every category checks that exactly one entry was made in total, not merely one
        // in the expected category.
        for (CallCategory each : callCategories)
            logged += recentCalls.log().count(each);
        QCOMPARE(logged, 1);
        QCOMPARE(recentCalls.log().count(category), 1);
        const CallLogEntry& entry = recentCalls.log().entry(category, 0);
        QTEST(entry.number, "number");
        // A missed entry's duration is not compared.
        if (category != CallCategory::Missed)
            QTEST(entry.duration, "duration");
        // Only the missed call is told on, once.
        QCOMPARE(missedNumbers, category == CallCategory::Missed ? QStringList{entry.number} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestFinishedCallLogger)
#include "tst_finishedcalllogger.moc"
