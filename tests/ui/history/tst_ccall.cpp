/*
 * Tests the recent-calls side window against a real RecentCalls store whose entries come from a
 * call log saved in a temporary data folder. Each test builds a Rig, which saves the log, sets up
 * the window on that folder, shows it and expands the tree. The test then drives the tree with
 * mouse presses, keys and button menus from SideWindowTesting. Assertions check both the tree's
 * labels and the store's entries, so an edit that reaches only one side fails. The recording host
 * and prompter capture dial requests, close notices and the boxes shown.
 */
#include "../SideWindowTesting.h"
#include "FixedCallClock.h"
#include "RecordingSideWindowHost.h"
#include "ScriptedPrompter.h"
#include "TempDataFolder.h"
#include "WidgetShots.h"
#include "contacts/ContactList.h"
#include "history/CallLogFile.h"
#include "history/RecentCalls.h"
#include "ui/history/CCall.h"
#include "ui/sidewindows/TreeToolTip.h"

#include <QLabel>
#include <QWindow>

using namespace SideWindowTesting;

namespace {

// Builds a log entry whose name is derived from its number. Every entry carries the same
// timestamp, so any order the tests check comes from the order of appending. An empty duration is
// stored as given.
CallLogEntry entry(const QString& number, const QString& duration = QString())
{
    return {QStringLiteral("Name ") + number, number, QStringLiteral("10:00:00 Mon Jan-01-2024"), duration};
}

// A recent-calls window set up from a call log file, shown and with its roots open.
struct Rig
{
    // Members are constructed in declaration order, and later ones use earlier ones: calls needs
    // contacts and clock, window needs calls, host and prompter, and tree is looked up in the
    // finished window. Reordering these declarations would pass unconstructed objects to
    // constructors.
    TempDataFolder data;
    ContactList contacts;
    FixedClock clock;
    RecentCalls calls{contacts, clock};
    WatchingPrompter prompter;
    RecordingSideWindowHost host;
    CCall window{calls, host, prompter};
    // Binds to the child named "callTree" without a null check, so every test assumes the window
    // creates that child in its own constructor.
    QTreeWidget& tree = *window.findChild<QTreeWidget*>(QStringLiteral("callTree"));

    explicit Rig(const CallLog& stored = CallLog())
    {
        // When a box is shown, the prompter records whether the window reports its multiple-calls
        // box as open. The busy-line test compares those recorded flags through boxOpenFlags.
        prompter.boxOpen = [this] { return window.multipleCallsBoxOpen(); };
        // The log is written to disk before setUp is given the folder.
        saveCallLog(data.folder(), stored);
        // The limit is passed as text. Ten is above the largest category any test stores, which is
        // three entries.
        calls.setRecentCallsLimit(QStringLiteral("10"));
        window.setUp(data.folder());
        window.showWhereItWas();
        // Expanded after showing, so the children of each root are laid out for hover and press
        // positions.
        tree.expandAll();
    }

    // Returns the top-level item whose column-0 text matches the label, or null. Callers
    // dereference the result directly, so a renamed root label crashes a test rather than failing
    // an assertion.
    QTreeWidgetItem* root(const QString& label) const
    {
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            if (tree.topLevelItem(i)->text(0) == label)
                return tree.topLevelItem(i);
        }
        return nullptr;
    }

    // Numbers in the store's index order, which the tests compare with append order (oldest
    // first). The tree shows the reverse.
    QStringList stored(CallCategory category) const
    {
        QStringList out;
        for (int i = 0; i < calls.log().count(category); ++i)
            out << calls.log().entry(category, i).number;
        return out;
    }

    bool selected(const QTreeWidgetItem* item) const
    {
        // True only when the item is the one and only selected item. The const_cast is needed
        // because the list holds non-const pointers.
        return tree.selectedItems() == QList{const_cast<QTreeWidgetItem*>(item)};
    }
};

// Two dialed, two received and one missed call. Only the first dialed and the first received entry
// carry a duration.
CallLog sampleLog()
{
    CallLog log;
    log.append(CallCategory::Dialed, entry(QStringLiteral("5550101"), QStringLiteral("00:01:05")));
    log.append(CallCategory::Dialed, entry(QStringLiteral("5550102")));
    log.append(CallCategory::Received, entry(QStringLiteral("5550201"), QStringLiteral("00:00:42")));
    log.append(CallCategory::Received, entry(QStringLiteral("5550202")));
    log.append(CallCategory::Missed, entry(QStringLiteral("5550301")));
    return log;
}

} // namespace

class TestCCall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheLogWithIconsAndToolTips()
    {
        Rig rig(sampleLog());
        QCOMPARE(rig.tree.topLevelItemCount(), 3);
        // 5550101 was appended before 5550102, yet it is listed second: children appear newest
        // first.
        QCOMPARE(labels(rig.root(dialedRoot)), (QStringList{"5550102", "5550101"}));
        QCOMPARE(labels(rig.root(receivedRoot)), (QStringList{"5550202", "5550201"}));
        QCOMPARE(labels(rig.root(missedRoot)), QStringList{"5550301"});
        QVERIFY(!rig.root(dialedRoot)->child(0)->icon(0).isNull());

        // Row 1 is the older dialed call, 5550101, the one appended with a duration.
        QTreeWidgetItem* call = rig.root(dialedRoot)->child(1);
        hover(rig.tree, call);
        auto* tip = rig.window.findChild<TreeToolTip*>();
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->title(), QStringLiteral("5550101"));
        // The balloon shows the same string the item keeps under TreeToolTip::textRole.
        QCOMPARE(tip->text(), call->data(0, TreeToolTip::textRole).toString());
        // The label is padded with spaces before its value, and this exact padding is expected.
        QVERIFY(tip->text().contains(QStringLiteral("Comments     Answered Call")));
        QCOMPARE(tip->maximumWidth(), 2000);
        QCOMPARE(tip->palette().color(QPalette::Window), QColor(220, 220, 220));
        // saveWidgetShots is expected to write two images for the balloon.
        QCOMPARE(saveWidgetShots(*tip, QStringLiteral("recent-calls-tooltip")).size(), 2);
        // Hovering a root retitles the same balloon with the root's label and leaves its text
        // empty.
        hover(rig.tree, rig.root(missedRoot));
        QCOMPARE(tip->title(), missedRoot);
        QCOMPARE(tip->text(), QString());

        QCOMPARE(rig.window.findChild<QAbstractButton*>(QStringLiteral("closeButton"))->accessibleName(),
                 QStringLiteral("Close"));
        // The window keeps a fixed size.
        QCOMPARE(rig.window.size(), QSize(272, 502));
        rig.tree.setCurrentItem(call);
        QCOMPARE(saveWidgetShots(rig.window, QStringLiteral("recent-calls")).size(), 2);
    }

    // The menu opened from the cmdcalls button depends on what is selected. A call gives callMenu
    // with Delete and Call enabled. A root, or nothing at all, gives categoryMenu, and its
    // delete-all entry is enabled only when a root is selected.
    void menuFollowsTheSelection()
    {
        Rig rig(sampleLog());
        QTreeWidgetItem* call = rig.root(receivedRoot)->child(1);
        // A right press selects the call before any menu is asked for.
        press(rig.tree, call, Qt::RightButton);
        QVERIFY(rig.selected(call));
        QMenu* menu = openMenu(rig.window, "cmdcalls");
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("callMenu"));
        QVERIFY(action(*menu, "deleteAction")->isEnabled());
        QVERIFY(action(*menu, "callAction")->isEnabled());
        menu->hide();

        press(rig.tree, rig.root(missedRoot), Qt::RightButton);
        menu = openMenu(rig.window, "cmdcalls");
        QCOMPARE(menu->objectName(), QStringLiteral("categoryMenu"));
        QVERIFY(action(*menu, "deleteAllCallsAction")->isEnabled());
        menu->hide();

        // A click on the background clears the selection: the entry is greyed.
        QTest::mouseClick(&rig.window, Qt::LeftButton, {}, QPoint(rig.window.width() / 2, 20));
        QVERIFY(rig.tree.selectedItems().isEmpty());
        menu = openMenu(rig.window, "cmdcalls");
        QCOMPARE(menu->objectName(), QStringLiteral("categoryMenu"));
        QVERIFY(!action(*menu, "deleteAllCallsAction")->isEnabled());
        menu->hide();

        // A left press on the tree with nothing selected selects the first visible item.
        QTest::mouseClick(rig.tree.viewport(), Qt::LeftButton, {},
                          QPoint(rig.tree.viewport()->width() - 2, 2));
        QVERIFY(rig.selected(rig.root(dialedRoot)));
    }

    void deleteAllCallsOnARootEmptiesTreeAndStore()
    {
        Rig rig(sampleLog());
        // Selecting the root with a right press makes delete-all act on the dialed category only.
        press(rig.tree, rig.root(dialedRoot), Qt::RightButton);
        QVERIFY(choose(rig.window, "cmdcalls", "deleteAllCallsAction"));
        QCOMPARE(rig.root(dialedRoot)->childCount(), 0);
        QCOMPARE(rig.calls.log().count(CallCategory::Dialed), 0);
        // The received entries stay in the store in their original oldest-first order.
        QCOMPARE(rig.stored(CallCategory::Received), (QStringList{"5550201", "5550202"}));

        // On a call it does nothing; with nothing selected it says so.
        rig.tree.clearSelection();
        // With the selection cleared, delete-all shows the "No Item Selected" box.
        rig.window.deleteAllCalls();
        QCOMPARE(rig.prompter.shown, QStringList{"No Item Selected, First Select an Item"});
        rig.tree.setCurrentItem(rig.root(receivedRoot)->child(0));
        // With a call rather than a root current, delete-all leaves both received entries in
        // place.
        rig.window.deleteAllCalls();
        QCOMPARE(rig.calls.log().count(CallCategory::Received), 2);
    }

    void deleteActsOnTheSelectedCall_data()
    {
        // Numbers are listed in the order they are appended, so the last one is the newest.
        QTest::addColumn<QStringList>("numbers"); // oldest first
        // Row counts from the top of the received root, and newest calls are listed first.
        QTest::addColumn<int>("row");             // 0: the newest
        QTest::addColumn<QStringList>("left");

        QTest::newRow("second newest of three") << QStringList{"1", "2", "3"} << 1 << QStringList{"1", "3"};
        // The twin rows check that deleting one of two equal numbers removes the entry at the
        // chosen row, not the first match. Row 0 of {7, 5, 7} is the last-appended 7, leaving {7,
        // 5}. Row 2 is the first-appended 7, leaving {5, 7}.
        QTest::newRow("newest of twins") << QStringList{"7", "5", "7"} << 0 << QStringList{"7", "5"};
        QTest::newRow("oldest of twins") << QStringList{"7", "5", "7"} << 2 << QStringList{"5", "7"};
    }

    void deleteActsOnTheSelectedCall()
    {
        QFETCH(QStringList, numbers);
        QFETCH(int, row);
        QFETCH(QStringList, left);
        CallLog log;
        for (const QString& n : numbers) {
            // Each number goes into both Received and Missed, so a delete that matched by number
            // alone would also touch the Missed entries.
            log.append(CallCategory::Received, entry(n, QStringLiteral("00:00:01")));
            log.append(CallCategory::Missed, entry(n));
        }
        Rig rig(log);
        press(rig.tree, rig.root(receivedRoot)->child(row), Qt::RightButton);
        QVERIFY(choose(rig.window, "cmdcalls", "deleteAction"));
        QCOMPARE(rig.stored(CallCategory::Received), left);
        QStringList shown = left;
        // The tree lists newest first, so the expected labels are the stored order reversed.
        std::reverse(shown.begin(), shown.end());
        QCOMPARE(labels(rig.root(receivedRoot)), shown);
        // Missed keeps every number, in append order.
        QCOMPARE(rig.stored(CallCategory::Missed), numbers);
    }

    void deletingAHoveredCallWithdrawsItsBalloon()
    {
        Rig rig(sampleLog());
        QTreeWidgetItem* call = rig.root(missedRoot)->child(0);
        hover(rig.tree, call);
        auto* tip = rig.window.findChild<TreeToolTip*>();
        QVERIFY(tip->isVisible());
        rig.tree.setCurrentItem(call);
        // deleteCall acts on the current item, the same call the balloon is showing for.
        rig.window.deleteCall();
        QCOMPARE(rig.root(missedRoot)->childCount(), 0);
        // The balloon is withdrawn along with the deleted call.
        QVERIFY(!tip->isVisible());
    }

    void deleteKey()
    {
        Rig rig(sampleLog());
        rig.tree.setFocus();
        // Delete with nothing selected shows the "No Item Selected" box.
        QTest::keyClick(&rig.tree, Qt::Key_Delete);
        QCOMPARE(rig.prompter.shown, QStringList{"No Item Selected, First Select an Item"});

        rig.tree.setCurrentItem(rig.root(missedRoot)->child(0));
        // Delete on a call removes it from both the store and the tree.
        QTest::keyClick(&rig.tree, Qt::Key_Delete);
        QCOMPARE(rig.calls.log().count(CallCategory::Missed), 0);
        QCOMPARE(rig.root(missedRoot)->childCount(), 0);

        // A root is not deleted by Delete.
        rig.tree.setCurrentItem(rig.root(dialedRoot));
        QTest::keyClick(&rig.tree, Qt::Key_Delete);
        QCOMPARE(rig.calls.log().count(CallCategory::Dialed), 2);
        // Delete on a root removes nothing and shows no second box: the list still holds only the
        // box from the first press.
        QCOMPARE(rig.prompter.shown.size(), 1);
    }

    void doubleClickCallsTheNumberButNotFromARoot()
    {
        Rig rig(sampleLog());
        // A double click on a root neither dials nor closes the window.
        doubleClick(rig.tree, rig.root(missedRoot));
        QVERIFY(rig.host.numbersAtDial.isEmpty());
        QVERIFY(rig.window.isVisible());

        rig.tree.expandAll(); // the double click folded the root
        doubleClick(rig.tree, rig.root(missedRoot)->child(0));
        // A double click on a call dials its number, hides the window and tells the host once,
        // with no box.
        QCOMPARE(rig.host.numbersAtDial, QStringList{"5550301"});
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(rig.host.recentCallsCloses, 1);
        QVERIFY(rig.prompter.shown.isEmpty());
    }

    void callIsRefusedWhenTheLineIsBusyOrNotRegistered_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("boxFlag");

        // A busy line wins over a missing registration: both busy rows show the multiple-calls
        // message.
        QTest::newRow("call in progress")
            << true << true << "Multiple calls are not allowed in the application" << true;
        QTest::newRow("busy and not registered")
            << true << false << "Multiple calls are not allowed in the application" << true;
        QTest::newRow("not registered") << false << false << "You are not Registered" << false;
    }

    void callIsRefusedWhenTheLineIsBusyOrNotRegistered()
    {
        QFETCH(bool, busy);
        QFETCH(bool, ready);
        QFETCH(QString, message);
        QFETCH(bool, boxFlag);
        Rig rig(sampleLog());
        rig.host.busy = busy;
        rig.host.ready = ready;
        // "42" stands in the number display so the test can check that a refused call leaves the
        // display alone.
        rig.host.numberDisplay = QStringLiteral("42");
        press(rig.tree, rig.root(dialedRoot)->child(0), Qt::RightButton);
        QVERIFY(choose(rig.window, "cmdcalls", "callAction"));
        QCOMPARE(rig.prompter.shown, QStringList{message});
        QCOMPARE(rig.prompter.boxOpenFlags, QList<bool>{boxFlag});
        // Once the box has closed, the window no longer reports it as open.
        QVERIFY(!rig.window.multipleCallsBoxOpen());
        QCOMPARE(rig.host.numberDisplay, QStringLiteral("42"));
        QVERIFY(rig.host.numbersAtDial.isEmpty());
        QVERIFY(rig.window.isVisible());
    }

    // Keys go where the desktop sends them: to the window, on to its focused control (the menu
    // button once shown, then the tree with a call selected). Enter and Escape neither call, close
    // nor change the selection; Delete, sent the same way, shows that the keys do arrive.
    void enterAndEscapeNeverCloseTheWindow()
    {
        Rig rig(sampleLog());
        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        // Keys go to the native window, so Qt routes them to whichever widget has focus, as the
        // desktop would.
        QWindow* keys = rig.window.windowHandle();
        QTreeWidgetItem* call = rig.root(dialedRoot)->child(0);
        // The first pass leaves focus where showing put it. The second focuses the tree with a
        // dialed call current.
        for (bool treeFocused : {false, true}) {
            if (treeFocused) {
                rig.tree.setFocus();
                rig.tree.setCurrentItem(call);
            }
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(keys, key);
            QVERIFY(rig.window.isVisible());
        }
        QVERIFY(rig.host.numbersAtDial.isEmpty());
        QCOMPARE(rig.host.recentCallsCloses, 0);
        // The call selected in the second pass is still the only selection after all six keys.
        QVERIFY(rig.selected(call));

        // Delete sent the same way removes the selected 5550102 and leaves 5550101, so keys sent
        // to the window do reach the tree.
        QTest::keyClick(keys, Qt::Key_Delete);
        QCOMPARE(rig.stored(CallCategory::Dialed), QStringList{"5550101"});
    }

    void closeHidesAndTellsThePhoneWindow()
    {
        Rig rig(sampleLog());
        rig.tree.setCurrentItem(rig.root(dialedRoot)->child(0));
        QTest::mouseClick(rig.window.findChild<QAbstractButton*>(QStringLiteral("closeButton")),
                          Qt::LeftButton);
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(rig.host.recentCallsCloses, 1);

        // Shown again: nothing selected, the menu button has the focus.
        rig.window.showAt(QPoint(40, 30));
        QCOMPARE(rig.window.pos(), QPoint(40, 30));
        QVERIFY(rig.tree.selectedItems().isEmpty());
        QCOMPARE(rig.window.focusWidget(),
                 rig.window.findChild<QAbstractButton*>(QStringLiteral("cmdcalls")));
    }

    void callsLoggedLaterAppearOnTop()
    {
        Rig rig(sampleLog());
        // 'M' files the call as missed, with an empty name. It is expected at the top of the
        // missed root, above the older 5550301.
        rig.calls.addRecentCall(QStringLiteral("5550999"), QString(), QLatin1Char('M'));
        QCOMPARE(labels(rig.root(missedRoot)), (QStringList{"5550999", "5550301"}));
    }

    void setUpWithoutADataFolderLeavesTheTreeEmpty()
    {
        TempDataFolder data;
        // The path lies under the temporary root but is never created, so setUp returns false.
        DataFolder unreachable(data.root() + QStringLiteral("/missing/Quarn"));
        ContactList contacts;
        FixedClock clock;
        RecentCalls calls(contacts, clock);
        ScriptedPrompter prompter;
        RecordingSideWindowHost host;
        CCall window(calls, host, prompter);
        QVERIFY(!window.setUp(unreachable));
        // A failed setUp leaves the tree with no roots at all.
        QCOMPARE(window.findChild<QTreeWidget*>()->topLevelItemCount(), 0);
        // With no items, deleteCall falls back to the "No Item Selected" box.
        window.deleteCall();
        QCOMPARE(prompter.shown, QStringList{"No Item Selected, First Select an Item"});
    }
};

QTEST_MAIN(TestCCall)
#include "tst_ccall.moc"
