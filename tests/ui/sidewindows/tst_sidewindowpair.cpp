/*
 * Tests that a pair of side windows, the contacts and recent calls windows, load their data from a
 * temporary folder, place themselves on screen, hand calls to the host window and expose named,
 * tab-reachable controls. Each test builds a fresh PairRig, which writes one contact and one
 * missed call to disk before the pair's setUp reads them, so tests share no state. The recording
 * host and watching prompter capture what the pair sends out, and the tests assert on those
 * records.
 */
#include "../SideWindowTesting.h"
#include "FixedCallClock.h"
#include "RecordingSideWindowHost.h"
#include "ScriptedPrompter.h"
#include "TempDataFolder.h"
#include "contacts/ContactBook.h"
#include "contacts/ContactFile.h"
#include "history/CallLogFile.h"
#include "history/RecentCalls.h"
#include "ui/SideWindowPair.h"
#include "ui/contacts/CContactProperties.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScreen>

using namespace SideWindowTesting;

namespace {

// Both windows as the phone window gets them: the recent calls name numbers from the contacts.
struct PairRig
{
    // Members are built in declaration order, so each must stay below the objects it is given by
    // reference; moving pair above book or calls would hand it objects not yet built.
    TempDataFolder data;
    WatchingPrompter prompter;
    RecordingSideWindowHost host;
    FixedClock clock;
    ContactBook book{prompter};
    RecentCalls calls{book.contacts(), clock};
    SideWindowPair pair{calls, book, host, prompter};

    PairRig()
    {
        // Lets the prompter sample the pair's multiple-calls-box flag whenever it shows a message,
        // which multipleCallsBoxIsReportedWhileOpen compares against.
        prompter.boxOpen = [this] { return pair.multipleCallsBoxOpen(); };
        SideWindowTesting::storeAnn(data.folder());
        CallLog log;
        // The caller 5550999 matches no stored contact, so the recent calls list shows the number
        // itself rather than a name.
        log.append(CallCategory::Missed, {QStringLiteral("5550999"), QStringLiteral("5550999"),
                                          QStringLiteral("09:00:00 Thu Dec-14-2023"), QString()});
        saveCallLog(data.folder(), log);
        calls.setRecentCallsLimit(QStringLiteral("10"));
        // Must come after the contact and call log files are written, since setUp reads them from
        // the folder.
        pair.setUp(data.folder());
    }

    QTreeWidget& contactTree() { return *pair.contactsWindow().findChild<QTreeWidget*>(); }
    QTreeWidget& callTree() { return *pair.recentCallsWindow().findChild<QTreeWidget*>(); }
};

} // namespace

class TestSideWindowPair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setUpLoadsBothWindowsHidden()
    {
        PairRig rig;
        QVERIFY(!rig.pair.recentCallsWindow().isVisible());
        QVERIFY(!rig.pair.contactsWindow().isVisible());
        QCOMPARE(rig.contactTree().topLevelItemCount(), 1);
        // Three top-level groups are expected, with the third holding the one missed call.
        QCOMPARE(rig.callTree().topLevelItemCount(), 3);
        QCOMPARE(rig.callTree().topLevelItem(2)->child(0)->text(0), QStringLiteral("5550999"));
    }

    void showsWhereAskedOrWhereTheyWere()
    {
        PairRig rig;
        rig.pair.showContacts();
        rig.pair.showRecentCalls();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // The expected positions are offsets from the screen centre; on a 1920x1080 screen the
        // contacts window should sit at (824, 289) and the recent calls window at (974, 289).
        const QPoint centred(screen.width() / 2 - 136, screen.height() / 2 - 251);
        QCOMPARE(rig.pair.contactsWindow().pos(), centred);
        QCOMPARE(rig.pair.recentCallsWindow().pos(), centred + QPoint(150, 0));

        rig.pair.showRecentCallsAt(QPoint(300, 40));
        rig.pair.hideAll();
        QVERIFY(!rig.pair.recentCallsWindow().isVisible());
        QVERIFY(!rig.pair.contactsWindow().isVisible());
        // Showing again without a position should reuse the last position set, not the centred
        // default.
        rig.pair.showRecentCalls();
        QCOMPARE(rig.pair.recentCallsWindow().pos(), QPoint(300, 40));
    }

    // The logging of the call when it ends is the phone window's (its tests run the whole way).
    void aCallFromTheContactsGoesToThePhoneWindowWithTheContactsName()
    {
        PairRig rig;
        rig.pair.showContactsAt(QPoint(0, 0));
        doubleClick(rig.contactTree(), rig.contactTree().topLevelItem(0));
        // Ann, stored by storeAnn with 5550123, is the only contact, so item 0 is hers.
        QCOMPARE(rig.host.numbersAtDial, QStringList{"5550123"});
        QCOMPARE(rig.host.nameDisplay, QStringLiteral("Ann"));
        QCOMPARE(rig.host.contactsCloses, 1);
    }

    void multipleCallsBoxIsReportedWhileOpen()
    {
        PairRig rig;
        // With the host busy, the first dial shows the multiple-calls message while the box is
        // open; with the host not busy but not ready, the second shows the registration message,
        // and by then the box is no longer reported open.
        rig.host.busy = true;
        rig.pair.showContactsAt(QPoint(0, 0));
        doubleClick(rig.contactTree(), rig.contactTree().topLevelItem(0));
        rig.host.ready = false;
        rig.host.busy = false;
        doubleClick(rig.contactTree(), rig.contactTree().topLevelItem(0));
        QCOMPARE(rig.prompter.shown, (QStringList{"Multiple calls are not allowed in the application",
                                                  "You are not Registered"}));
        QCOMPARE(rig.prompter.boxOpenFlags, (QList<bool>{true, false}));
        QVERIFY(!rig.pair.multipleCallsBoxOpen());
    }

    void everyControlIsNamedForScreenReaders()
    {
        PairRig rig;
        // Each window reaches assistive technology as a window named by its title.
        for (QWidget* window : {static_cast<QWidget*>(&rig.pair.recentCallsWindow()),
                                static_cast<QWidget*>(&rig.pair.contactsWindow())}) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
            QCOMPARE(accessible->role(), QAccessible::Window);
            QVERIFY(!window->windowTitle().isEmpty());
            QCOMPARE(accessible->text(QAccessible::Name), window->windowTitle());
        }
        for (QWidget* window : {static_cast<QWidget*>(&rig.pair.recentCallsWindow()),
                                static_cast<QWidget*>(&rig.pair.contactsWindow()),
                                static_cast<QWidget*>(&rig.pair.contactsWindow().editor())}) {
            QList<QWidget*> controls;
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) ||
                    qobject_cast<QTreeWidget*>(child))
                    controls << child;
            }
            // Guards against the test passing with nothing checked when no matching control is
            // found.
            QVERIFY(!controls.isEmpty());
            for (QWidget* control : controls) {
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                         control->metaObject()->className());
                // Each control must also be reachable with Tab, and the object name identifies any
                // that fails.
                QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->objectName()));
            }
        }
    }
};

// QTEST_MAIN supplies main and runs each private slot as a test; the moc include is needed because
// this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSideWindowPair)
#include "tst_sidewindowpair.moc"
