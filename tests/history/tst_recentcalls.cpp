/*
 * Exercises RecentCalls, which files finished calls into a per-category call log (dialed,
 * received, missed) and mirrors each category under a root of a tree view, newest entry first.
 * Each test builds a ContactList for name lookup, a FixedClock for timestamps and a FakeCallTree
 * that stands in for the view, usually through Rig. Rig also applies the limit and creates the
 * roots. The view must be attached with setView and its roots created by populateView or setUp
 * before calls show in it, though the log fills either way. Other tests cover limit parsing and
 * trimming, time formatting, tool tips and icons, deletion, loading a saved log from a temporary
 * data folder and saving one back.
 */
#include "CallLogBytes.h"
#include "FakeCallTree.h"
#include "FixedCallClock.h"
#include "TempDataFolder.h"
#include "contacts/ContactList.h"
#include "history/CallClock.h"
#include "history/CallLogFile.h"
#include "history/CallToolTips.h"
#include "history/FinishedCallLine.h"
#include "history/RecentCalls.h"

#include <QLocale>
#include <QTest>

#include <optional>

namespace {

// Wraps UTF-8 literals so that tool-tip expectations can be built by concatenating them with
// QString values such as fixedTime.
QString t(const char* text)
{
    return QString::fromUtf8(text);
}

// Bundles what one RecentCalls needs and wires it the way most tests start: limit applied, view
// attached and roots created. calls is declared after contacts and clock because it is built from
// them, and members are constructed in declaration order. It is also destroyed first, before the
// tree it points at.
struct Rig
{
    ContactList contacts;
    FixedClock clock;
    FakeCallTree tree;
    RecentCalls calls{contacts, clock};

    explicit Rig(const QString& limit = QStringLiteral("10"))
    {
        calls.setRecentCallsLimit(limit);
        calls.setView(&tree);
        calls.populateView();
    }

    // Reads one category's numbers in stored order, which is oldest first; the tree shows the same
    // entries reversed.
    QStringList stored(CallCategory category) const
    {
        QStringList out;
        for (int i = 0; i < calls.log().count(category); ++i)
            out << calls.log().entry(category, i).number;
        return out;
    }
};

// Inclusive at both ends, so numbered(2, 11) gives ten strings; the list is empty when from
// exceeds to.
QStringList numbered(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

// Takes the list by value and reverses the copy, turning stored order into the newest-first order
// of the tree.
QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

class TestRecentCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Per the rows, an outgoing call with direction C logs as dialed without a duration. An
    // unanswered incoming call logs as missed under callerNumber, ignoring dialedNumber. Answered
    // and connected calls log with their duration under dialed or received. Answered without
    // connected, or connected with an unknown direction, logs nothing.
    void finishedCallsGoToTheirCategory_data()
    {
        QTest::addColumn<FinishedCallLine>("line");
        QTest::addColumn<QStringList>("logged"); // "<root>|<number>|<duration>": missed, dialed, received

        FinishedCallLine cancelled;
        cancelled.outgoing = true;
        cancelled.direction = QLatin1Char('C');
        cancelled.dialedNumber = QStringLiteral("5551");
        QTest::newRow("outgoing cancelled") << cancelled << QStringList{"Dialed Calls|5551|"};

        FinishedCallLine missed;
        missed.incoming = true;
        missed.direction = QLatin1Char('I');
        missed.callerNumber = QStringLiteral("6001");
        missed.dialedNumber = QStringLiteral("not this");
        QTest::newRow("incoming not answered") << missed << QStringList{"Missed Calls|6001|"};

        FinishedCallLine received = missed;
        received.answered = received.connected = true;
        received.duration = QStringLiteral("00:01:05");
        QTest::newRow("incoming answered") << received << QStringList{"Received Calls|6001|00:01:05"};

        FinishedCallLine dialed = cancelled;
        dialed.answered = dialed.connected = true;
        dialed.duration = QStringLiteral("00:00:09");
        QTest::newRow("outgoing answered") << dialed << QStringList{"Dialed Calls|5551|00:00:09"};

        FinishedCallLine answeredOnly = cancelled;
        answeredOnly.answered = true;
        QTest::newRow("answered, never connected") << answeredOnly << QStringList();

        FinishedCallLine strange = dialed;
        strange.direction = QLatin1Char('X');
        QTest::newRow("connected, unknown direction") << strange << QStringList();

        // Each rule that matches logs once.
        FinishedCallLine both = received;
        // With connected still set but answered cleared, the call matches both the
        // unanswered-incoming rule and the connected-incoming rule. It lands in missed without a
        // duration and in received with one.
        both.answered = false;
        QTest::newRow("connected without the answered flag")
            << both << QStringList{"Missed Calls|6001|", "Received Calls|6001|00:01:05"};
    }

    void finishedCallsGoToTheirCategory()
    {
        QFETCH(FinishedCallLine, line);
        QFETCH(QStringList, logged);
        Rig rig;
        rig.calls.updaterecentcall(line);
        QStringList seen;
        // Visiting the roots in missed, dialed, received order makes seen line up with the order
        // of the logged column.
        for (const QString& root : {missedRoot, dialedRoot, receivedRoot}) {
            const CallCategory category = *categoryForLabel(root);
            for (int i = 0; i < rig.calls.log().count(category); ++i) {
                const CallLogEntry& e = rig.calls.log().entry(category, i);
                seen << root + QLatin1Char('|') + e.number + QLatin1Char('|') + e.duration;
                // value(0) yields an empty string when the root has no child. Pairing each entry
                // with the first tree label holds only because no row logs twice into one
                // category.
                QCOMPARE(rig.tree.labels(root).value(0), e.number);
            }
        }
        QCOMPARE(seen, logged);
    }

    // Icons by case: dialed with a duration 0, missed 1, received 2, dialed without a duration 3.
    // Tool tips are compared exactly, spacing included. Only dialed calls get a Comments line
    // (Cancelled or Answered), and only non-missed calls with a duration get a Duration line.
    void loggedCallsHaveTheirIconAndToolTip_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QChar>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("tip");

        // Every entry takes its time from FixedClock, so all rows expect the same time text.
        const QString time = fixedTime;
        QTest::newRow("dialed, cancelled")
            << "5551"
            << "" << QChar(u'D') << 3
            << t("\nName                 Ann") + t("\nNumber             5551") +
                   t("\nTime                   ") + time + t("\nComments        Cancelled Call\n");
        QTest::newRow("dialed, answered")
            << "5551"
            << "00:00:09" << QChar(u'D') << 0
            << t("\nName                Ann") + t("\nNumber            5551") +
                   t("\nTime                  ") + time + t("\nDuration           00:00:09") + t("\n") +
                   t("Comments       Answered Call\n");
        // 777 matches no contact, so the name line falls back to the number itself.
        QTest::newRow("received") << "777"
                                  << "00:01:05" << QChar(u'R') << 2
                                  << t("\nName                777") + t("\nNumber            777") +
                                         t("\nTime                  ") + time +
                                         t("\nDuration            00:01:05") + t("\n");
        QTest::newRow("missed") << "777"
                                << "00:01:05" << QChar(u'M') << 1
                                << t("\nName                777") + t("\nNumber             777") +
                                       t("\nTime                  ") + time + t("\n");
    }

    void loggedCallsHaveTheirIconAndToolTip()
    {
        QFETCH(QString, number);
        QFETCH(QString, duration);
        QFETCH(QChar, kind);
        QFETCH(int, icon);
        QFETCH(QString, tip);
        Rig rig;
        // Ann's phone matches 5551, which is why both dialed rows show Ann as the name.
        ContactRecord ann;
        ann.name = QStringLiteral("Ann");
        ann.phone = QStringLiteral("5551");
        rig.contacts.add(ann);
        rig.calls.addRecentCall(number, duration, kind);

        // Any kind other than D or R is looked up under the missed root, matching the rows.
        const QString root = kind == u'D' ? dialedRoot : kind == u'R' ? receivedRoot : missedRoot;
        const FakeCallTree::Root& node = *rig.tree.findRoot(root);
        QCOMPARE(node.children.size(), 1);
        QCOMPARE(node.children.at(0).label, number);
        QCOMPARE(node.children.at(0).icon, icon);
        QCOMPARE(node.children.at(0).toolTip, tip);

        const CallLogEntry& stored = rig.calls.log().entry(*categoryForLabel(root), 0);
        QCOMPARE(stored.time, fixedTime);
        // Missed entries are stored without a duration even when one is passed; the missed row
        // passes 00:01:05.
        QCOMPARE(stored.duration, kind == u'M' ? QString() : duration);
    }

    void timeTextIsEnglishWhateverTheLocale()
    {
        // A default-constructed QLocale copies the current default, so it can be put back
        // afterwards.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = formatCallTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 0)));
        // The default is restored before comparing because a failing QCOMPARE returns early and
        // would leave German in place for later tests.
        QLocale::setDefault(before);
        // Under a German default, 5 March 2024 at 09:07 still formats with the English
        // abbreviations Tue and Mar, in the order time, weekday, month-day-year.
        QCOMPARE(text, QStringLiteral("09:07:00 Tue Mar-05-2024"));
        // An invalid QDateTime formats to an empty string.
        QCOMPARE(formatCallTime(QDateTime()), QString());
    }

    // Contacts are searched in the order added, and the first whose mobile or phone matches
    // supplies the name. 300 is First's phone and Second's mobile, and First wins. 400 is Second's
    // phone. 500 is only Second's pager, which does not count, so the number stays as the name.
    void displayNameComesFromTheContacts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");

        QTest::newRow("mobile") << "200"
                                << "First";
        QTest::newRow("earlier contact's phone beats a later mobile") << "300"
                                                                      << "First";
        QTest::newRow("later contact's mobile") << "400"
                                                << "Second";
        QTest::newRow("pager only keeps the number") << "500"
                                                     << "500";
        QTest::newRow("unknown") << "999"
                                 << "999";
    }

    void displayNameComesFromTheContacts()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        Rig rig;
        ContactRecord first, second;
        first.name = QStringLiteral("First");
        first.mobile = QStringLiteral("200");
        first.phone = QStringLiteral("300");
        second.name = QStringLiteral("Second");
        second.mobile = QStringLiteral("300");
        second.phone = QStringLiteral("400");
        second.pager = QStringLiteral("500");
        rig.contacts.add(first);
        rig.contacts.add(second);
        rig.calls.addRecentCall(number, QString(), QLatin1Char('M'));
        QCOMPARE(rig.calls.log().entry(CallCategory::Missed, 0).name, name);
    }

    // recentCallsLimitValue reads leading digits and falls back to 10 for zero, negative, empty or
    // non-numeric text. Anything above 100 is capped at 100, including twenty nines, which do not
    // fit in a 64-bit integer.
    void limitValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");

        QTest::newRow("10") << "10" << 10;
        QTest::newRow("25") << "25" << 25;
        QTest::newRow("leading digits") << "7 calls" << 7;
        QTest::newRow("0") << "0" << 10;
        QTest::newRow("empty") << "" << 10;
        QTest::newRow("letters") << "abc" << 10;
        QTest::newRow("negative") << "-5" << 10;
        QTest::newRow("100") << "100" << 100;
        QTest::newRow("above the capacity") << "250" << 100;
        QTest::newRow("huge") << "99999999999999999999" << 100;
    }

    void limitValue()
    {
        QFETCH(QString, text);
        // QTEST fetches the value column itself and compares it with the result.
        QTEST(recentCallsLimitValue(text), "value");
    }

    // With limit 10 and entries 1 to 10, adding 11 drops 1 from the front of the store, leaving 2
    // to 11, and the tree shows 11 down to 2.
    void newCallAtTheLimitDropsTheOldest()
    {
        Rig rig(QStringLiteral("10"));
        for (const QString& n : numbered(1, 10))
            rig.calls.addRecentCall(n, QString(), QLatin1Char('D'));
        QCOMPARE(rig.stored(CallCategory::Dialed), numbered(1, 10));
        rig.calls.addRecentCall(QStringLiteral("11"), QString(), QLatin1Char('D'));
        QCOMPARE(rig.stored(CallCategory::Dialed), numbered(2, 11));
        QCOMPARE(rig.tree.labels(dialedRoot), reversed(numbered(2, 11)));
    }

    void lowerLimitThanLoadedTrimsStoreAndTree()
    {
        TempDataFolder data;
        // The file begins with three counts for dialed, received and missed, in the order
        // setUpShowsTheLoadedCalls checks, then the entries category by category; here all seven
        // are received.
        data.writeFile(callLogFileName, records([](RecordWriter& w) {
                           w.writeInt(0);
                           w.writeInt(7);
                           w.writeInt(0);
                           for (const QString& n : numbered(1, 7))
                               writeEntry(w, entryFor(n));
                       }));
        ContactList contacts;
        FixedClock clock;
        FakeCallTree tree;
        RecentCalls calls(contacts, clock);
        // The limit of 3 is set before loading, yet all seven loaded entries reach the tree, so
        // loading does not trim.
        calls.setRecentCallsLimit(QStringLiteral("3"));
        calls.setView(&tree);
        QVERIFY(calls.setUp(data.folder()));
        QCOMPARE(tree.labels(receivedRoot), reversed(numbered(1, 7)));
        // entryFor fills each field from the number, so the newest loaded entry, 7, shows 7 name,
        // 7 time and 7 duration, marked answered.
        QCOMPARE(tree.root(receivedRoot).children.at(0).toolTip,
                 t("\nName              7 name\nNumber          7\nTime                7 time"
                   "\nDuration          7 duration\nComments      Answered Call\n"));

        // The next add trims to the limit counting the new entry: seven loaded plus 8 makes eight,
        // so 1 to 5 leave both store and tree.
        calls.addRecentCall(QStringLiteral("8"), QStringLiteral("00:00:01"), QLatin1Char('R'));
        QStringList stored;
        for (int i = 0; i < calls.log().count(CallCategory::Received); ++i)
            stored << calls.log().entry(CallCategory::Received, i).number;
        QCOMPARE(stored, (QStringList{"6", "7", "8"}));
        QCOMPARE(tree.labels(receivedRoot), (QStringList{"8", "7", "6"}));
    }

    void limitAboveTheCapacityKeepsOneHundred()
    {
        // The limit of 500 is capped at 100, so the 101st missed call evicts the first, and the
        // tree holds exactly 100 rows headed by 101.
        Rig rig(QStringLiteral("500"));
        for (const QString& n : numbered(1, 101))
            rig.calls.addRecentCall(n, QString(), QLatin1Char('M'));
        QCOMPARE(rig.stored(CallCategory::Missed), numbered(2, 101));
        QCOMPARE(rig.tree.labels(missedRoot).size(), 100);
        QCOMPARE(rig.tree.labels(missedRoot).first(), QStringLiteral("101"));
    }

    void adjustOnlyTrims()
    {
        Rig rig(QStringLiteral("5"));
        for (const QString& n : numbered(1, 4))
            rig.calls.addRecentCall(n, QString(), QLatin1Char('D'));
        // The number adjust is never logged; it only trims the category to the current limit, and
        // four entries under a limit of 5 need no trimming.
        rig.calls.addRecentCall(QStringLiteral("adjust"), QString(), QLatin1Char('D'));
        QCOMPARE(rig.stored(CallCategory::Dialed), numbered(1, 4));
        QCOMPARE(rig.tree.labels(dialedRoot), reversed(numbered(1, 4)));

        rig.calls.setRecentCallsLimit(QStringLiteral("2"));
        // After the limit drops to 2, the same call removes the two oldest, 1 and 2.
        rig.calls.addRecentCall(QStringLiteral("adjust"), QString(), QLatin1Char('D'));
        QCOMPARE(rig.stored(CallCategory::Dialed), numbered(3, 4));
        QCOMPARE(rig.tree.labels(dialedRoot), (QStringList{"4", "3"}));
    }

    void nothingIsLoggedForAnEmptyNumberOrAnUnknownKind()
    {
        Rig rig;
        // An empty number is rejected even with a duration, and X is none of D, R or M, so neither
        // call reaches the log or the tree.
        rig.calls.addRecentCall(QString(), QStringLiteral("00:00:01"), QLatin1Char('D'));
        rig.calls.addRecentCall(QStringLiteral("1"), QString(), QLatin1Char('X'));
        for (CallCategory category : callCategories)
            QCOMPARE(rig.calls.log().count(category), 0);
        for (const FakeCallTree::Root& root : rig.tree.roots)
            QVERIFY(root.children.isEmpty());
    }

    void callsAreLoggedEvenWithoutTheTreesRoots()
    {
        ContactList contacts;
        FixedClock clock;
        FakeCallTree tree;
        RecentCalls calls(contacts, clock);
        // setView without populateView leaves the tree without roots, yet the call below is still
        // logged.
        calls.setView(&tree);
        calls.addRecentCall(QStringLiteral("1"), QString(), QLatin1Char('D'));
        QCOMPARE(calls.log().count(CallCategory::Dialed), 1);
        QVERIFY(tree.roots.isEmpty());

        TempDataFolder data;
        // setUp on a folder that does not exist returns false and creates no roots either.
        QVERIFY(!calls.setUp(DataFolder(data.root() + QStringLiteral("/missing/Quarn"))));
        QVERIFY(tree.roots.isEmpty());
    }

    void setUpShowsTheLoadedCalls()
    {
        TempDataFolder data;
        // Counts 2, 1, 1 give d1 and d2 to dialed, r1 to received and m1 to missed. Entries
        // written with a false argument come back unanswered, as the icons and tool tips below
        // show.
        data.writeFile(callLogFileName, records([](RecordWriter& w) {
                           w.writeInt(2);
                           w.writeInt(1);
                           w.writeInt(1);
                           writeEntry(w, entryFor(QStringLiteral("d1"), false));
                           writeEntry(w, entryFor(QStringLiteral("d2")));
                           writeEntry(w, entryFor(QStringLiteral("r1"), false));
                           writeEntry(w, entryFor(QStringLiteral("m1")), false);
                       }));
        ContactList contacts;
        FixedClock clock;
        FakeCallTree tree;
        RecentCalls calls(contacts, clock);
        calls.setView(&tree);
        QVERIFY(calls.setUp(data.folder()));

        // setUp creates the three roots in dialed, received, missed order, each with its
        // category's icon.
        QCOMPARE(tree.roots.size(), 3);
        QCOMPARE(tree.roots.at(0).label, dialedRoot);
        QCOMPARE(tree.roots.at(0).icon, 0);
        QCOMPARE(tree.roots.at(1).label, receivedRoot);
        QCOMPARE(tree.roots.at(1).icon, 2);
        QCOMPARE(tree.roots.at(2).label, missedRoot);
        QCOMPARE(tree.roots.at(2).icon, 1);

        const QList<FakeCallTree::Item>& dialed = tree.roots.at(0).children;
        QCOMPARE(dialed.size(), 2);
        // The later of the two dialed entries, d2, is listed first.
        QCOMPARE(dialed.at(0).label, QStringLiteral("d2"));
        QCOMPARE(dialed.at(0).icon, 0);
        QCOMPARE(dialed.at(0).toolTip,
                 t("\nName              d2 name\nNumber          d2\nTime                d2 time"
                   "\nDuration         d2 duration\nComments     Answered Call\n"));
        const QString unanswered =
            t("\nName               d1 name\nNumber           d1\nTime                 d1 time"
              "\nComments      Unanswered Call\n");
        // An unanswered dialed entry gets icon 3, and its tool tip has no Duration line.
        QCOMPARE(dialed.at(1).icon, 3);
        QCOMPARE(dialed.at(1).toolTip, unanswered);
        // An unanswered received entry is shown with the missed icon 1.
        QCOMPARE(tree.roots.at(1).children.at(0).icon, 1);
        QCOMPARE(tree.roots.at(2).children.at(0).icon, 1);
        QCOMPARE(tree.roots.at(2).children.at(0).toolTip,
                 t("\nName               m1 name\nNumber           m1\nTime                 m1 time"
                   "\nComments      Unanswered Call\n"));
    }

    void deleteRemovesTheSelectedEntry_data()
    {
        QTest::addColumn<QStringList>("numbers"); // oldest first
        QTest::addColumn<int>("row");             // 0: the newest
        QTest::addColumn<QStringList>("left");

        // row counts from the newest while the store keeps oldest first, so it maps to stored
        // index count - 1 - row. For 7, 5, 7 and row 2, the index is 0, so the older 7 goes and 5,
        // 7 remain.
        QTest::newRow("second newest of three") << QStringList{"1", "2", "3"} << 1 << QStringList{"1", "3"};
        QTest::newRow("newest of twins") << QStringList{"7", "5", "7"} << 0 << QStringList{"7", "5"};
        QTest::newRow("oldest of twins") << QStringList{"7", "5", "7"} << 2 << QStringList{"5", "7"};
        QTest::newRow("middle of five")
            << QStringList{"1", "2", "3", "4", "5"} << 2 << QStringList{"1", "2", "4", "5"};
    }

    void deleteRemovesTheSelectedEntry()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, row);
        QFETCH(QStringList, left);
        Rig rig;
        for (int i = 0; i < numbers.size(); ++i) {
            // Advancing the clock a minute per number gives each entry a distinct time, which lets
            // the test tell twin numbers apart after deletion.
            rig.clock.time = rig.clock.time.addSecs(60);
            rig.calls.addRecentCall(numbers.at(i), QString(), QLatin1Char('R'));
            // Every number is also dialed, so the last check shows deletion touches only the named
            // root.
            rig.calls.addRecentCall(numbers.at(i), QString(), QLatin1Char('D'));
        }
        const QString removedTime =
            rig.calls.log().entry(CallCategory::Received, static_cast<int>(numbers.size()) - 1 - row).time;

        // The label passed is the one the tree shows at that row, the same label a view has for
        // the selected item.
        rig.calls.deleteCall(receivedRoot, row, rig.tree.labels(receivedRoot).at(row));
        QCOMPARE(rig.stored(CallCategory::Received), left);
        QCOMPARE(rig.tree.labels(receivedRoot), reversed(left));
        for (int i = 0; i < rig.calls.log().count(CallCategory::Received); ++i)
            QVERIFY(rig.calls.log().entry(CallCategory::Received, i).time != removedTime);
        QCOMPARE(rig.stored(CallCategory::Dialed), numbers);
    }

    void deleteOfAnEntryThatIsNotThereChangesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");

        // The log holds 7, 5, 7 (oldest first): row 1 is the 5, so a 7 there is not the selected call.
        QTest::newRow("label differs from the entry") << 1 << QStringLiteral("7");
        // deleteCall changes nothing when the row lies outside the three entries, as here at -1
        // and 3.
        QTest::newRow("row past the newest") << -1 << QStringLiteral("7");
        QTest::newRow("row past the oldest") << 3 << QStringLiteral("7");
    }

    void deleteOfAnEntryThatIsNotThereChangesNothing()
    {
        QFETCH(int, row);
        QFETCH(QString, label);
        Rig rig;
        for (const char* n : {"7", "5", "7"})
            rig.calls.addRecentCall(QString::fromLatin1(n), QString(), QLatin1Char('R'));

        rig.calls.deleteCall(receivedRoot, row, label);
        QCOMPARE(rig.stored(CallCategory::Received), (QStringList{"7", "5", "7"}));
        // 7, 5, 7 reads the same both ways, so store and tree compare against one list.
        QCOMPARE(rig.tree.labels(receivedRoot), (QStringList{"7", "5", "7"}));
    }

    void viewDestroyedFirstIsForgotten()
    {
        ContactList contacts;
        FixedClock clock;
        RecentCalls calls(contacts, clock);
        {
            // std::optional lets the tree be destroyed partway through the scope while calls lives
            // on.
            std::optional<FakeCallTree> tree(std::in_place);
            calls.setView(&*tree);
            calls.populateView();
            calls.addRecentCall(QStringLiteral("1"), QString(), QLatin1Char('D'));
            QCOMPARE(tree->labels(dialedRoot), QStringList{"1"});
            // After reset, the calls below may only update the log, never the destroyed tree.
            tree.reset();
            // The storage is still there: a call through a stale pointer would reach a dead object.
            calls.addRecentCall(QStringLiteral("2"), QString(), QLatin1Char('D'));
            // Row 0 is the newest entry, 2, so it is removed; deleteAllCalls then clears 1,
            // leaving the count at zero.
            calls.deleteCall(dialedRoot, 0, QStringLiteral("2"));
            calls.deleteAllCalls(dialedRoot);
        }
        QCOMPARE(calls.log().count(CallCategory::Dialed), 0);

        // The other way round: a model that goes first leaves its view free to go later.
        FakeCallTree tree;
        {
            RecentCalls shortLived(contacts, clock);
            shortLived.setView(&tree);
        }
        // The tree must no longer be tied to the destroyed shortLived model, so it can be attached
        // again and receive all three roots.
        calls.setView(&tree);
        calls.populateView();
        QCOMPARE(tree.roots.size(), 3);
    }

    void deleteAllEmptiesOneCategory()
    {
        Rig rig;
        for (const QString& n : numbered(1, 3)) {
            rig.calls.addRecentCall(n, QString(), QLatin1Char('D'));
            rig.calls.addRecentCall(n, QString(), QLatin1Char('M'));
        }
        // deleteAllCalls clears only the category whose root label it gets; Missed keeps its three
        // entries.
        rig.calls.deleteAllCalls(dialedRoot);
        QCOMPARE(rig.calls.log().count(CallCategory::Dialed), 0);
        QVERIFY(rig.tree.labels(dialedRoot).isEmpty());
        QCOMPARE(rig.stored(CallCategory::Missed), numbered(1, 3));
        // A label that names no root, here 3, changes nothing.
        rig.calls.deleteAllCalls(QStringLiteral("3"));
        QCOMPARE(rig.stored(CallCategory::Missed), numbered(1, 3));

        TempDataFolder data;
        // Saving after the deletion, then comparing the file's first twelve bytes, checks that the
        // emptied category reaches what saveCallLog writes.
        QCOMPARE(saveCallLog(data.folder(), rig.calls.log()), CallLogSave::Saved);
        QCOMPARE(data.readFile(callLogFileName).left(12), QByteArray::fromHex("000000000000000003000000"));
    }
};

// QTEST_GUILESS_MAIN runs every slot under a QCoreApplication, without a GUI application object.
QTEST_GUILESS_MAIN(TestRecentCalls)
#include "tst_recentcalls.moc"
