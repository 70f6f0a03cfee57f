/*
 * Tests the contacts window on a rig that writes six sample contacts to a temporary data folder
 * and shows the window over them. Most tests use a recording host and a scripted prompter, so what
 * the window sends to the phone side and every message it shows can be read back afterwards. One
 * test puts PhoneModelHost in their place, so a double click travels through the real call model
 * to the fake engine. The tests cover the tree's order, filter and tooltips, selection after a
 * delete, menu greying, and the checks made before dialling.
 */
#include "ContactsWindowRig.h"
#include "PhoneRig.h"
#include "WidgetShots.h"
#include "contacts/ContactToolTips.h"
#include "ui/SideWindowHost.h"
#include "ui/sidewindows/TreeToolTip.h"

#include <QLabel>

using namespace SideWindowTesting;

namespace {

// The phone window's side as the contacts window reaches it, on the real call model and the fake
// engine: the displays are the model's number and name labels, and the dial action is its call
// operation.
class PhoneModelHost : public SideWindowHost
{
public:
    // Holds only a reference, so the PhoneRig must outlive the host.
    explicit PhoneModelHost(PhoneRig& phone) : m_phone(phone) {}

    // Reads the model's live state on every call, so a call that starts ringing counts as busy at
    // once.
    bool activeLineBusy() const override { return m_phone.model.state().active().busy(); }
    bool readyToCall() const override { return m_phone.model.state().phoneReady; }
    void setNumberDisplay(const QString& number) override
    {
        m_phone.view.setLabelText(PhoneLabel::Number, number);
    }
    void setNameDisplay(const QString& name) override
    {
        m_phone.view.setLabelText(PhoneLabel::PhoneName, name);
    }
    void dial() override { m_phone.model.calls().call(); }
    void recentCallsClosed() override {}
    // Only closes of the contacts window are counted; the test asserts that dialling causes
    // exactly one.
    void contactsClosed() override { ++closes; }

    int closes = 0;

private:
    PhoneRig& m_phone;
};

} // namespace

class TestCContact : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsContactsWithANumberSortedWithTheirTips()
    {
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // Nobody is left out because it has no number, and the rest sort without regard to case,
        // so jo comes before JOANNA.
        QCOMPARE(rig.labels(), (QStringList{"Bjorn", "jo", "JOANNA", "John", "Tom & Jerry"}));
        // A contact with only a pager gets a tip that names just that number.
        QCOMPARE(rig.item(QStringLiteral("jo"))->data(0, TreeToolTip::textRole).toString(),
                 QStringLiteral("\n     Pager           5550333    \n\n"));

        hover(rig.tree, rig.item(QStringLiteral("Tom & Jerry")));
        auto* tip = rig.window.findChild<TreeToolTip*>();
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->findChild<QLabel*>(QStringLiteral("treeToolTipTitle"))->text(),
                 QStringLiteral("Tom & Jerry"));
        // The hovered tip takes the contact's name as its title with the & kept as typed, and it
        // is capped at 200 pixels wide.
        QCOMPARE(tip->text(), QStringLiteral("\n     Mobile           5550555    \n\n"));
        QCOMPARE(tip->maximumWidth(), 200);

        const auto* menu = rig.window.findChild<QAbstractButton*>(QStringLiteral("cmdcontacts"));
        QCOMPARE(menu->accessibleName(), QStringLiteral("Contact Options"));
        QCOMPARE(rig.search.accessibleName(), QStringLiteral("Search"));
        rig.tree.setCurrentItem(rig.item(QStringLiteral("JOANNA")));
        QCOMPARE(saveWidgetShots(rig.window, QStringLiteral("contacts")).size(), 2);
    }

    void searchRefillsTheTree_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");

        QTest::newRow("jo") << "jo" << QStringList{"jo", "JOANNA", "John"};
        QTest::newRow("JO") << "JO" << QStringList{"jo", "JOANNA", "John"};
        QTest::newRow("amp") << "tom &" << QStringList{"Tom & Jerry"};
        // A filter longer than every name lists nothing.
        QTest::newRow("longer than every name") << "Tom & Jerry and more" << QStringList();
        // Typing and then erasing leaves an empty filter, which also lists Nobody, unlike the
        // first fill.
        QTest::newRow("typed then cleared lists the contact without a number")
            << "" << QStringList{"Bjorn", "jo", "JOANNA", "John", "Nobody", "Tom & Jerry"};
    }

    void searchRefillsTheTree()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // keyClicks with an empty string types nothing, so the empty row types x and erases it to
        // run the filter with no text.
        QTest::keyClicks(&rig.search, typed.isEmpty() ? QStringLiteral("x") : typed);
        if (typed.isEmpty())
            QTest::keyClick(&rig.search, Qt::Key_Backspace);
        QCOMPARE(rig.labels(), listed);
        // A filtered item carries a shorter tip text than the first fill gives, so John's tip is
        // checked whenever he is listed.
        if (QTreeWidgetItem* found = rig.item(QStringLiteral("John")))
            QCOMPARE(found->data(0, TreeToolTip::textRole).toString(),
                     QStringLiteral("\nMobile       5550111"));
        // A contact with no number gets no tip data at all.
        if (QTreeWidgetItem* nobody = rig.item(QStringLiteral("Nobody")))
            QVERIFY(!nobody->data(0, TreeToolTip::textRole).isValid());
    }

    void clickInTheSearchBoxClearsTheSelectionAndKeepsTheFocus()
    {
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // The right click selects John, so the click in the search box has a selection to clear.
        press(rig.tree, rig.item(QStringLiteral("John")), Qt::RightButton);
        QTest::mouseClick(&rig.search, Qt::LeftButton);
        QVERIFY(rig.tree.selectedItems().isEmpty());
        QCOMPARE(rig.window.focusWidget(), &rig.search);

        // Delete in the search box edits the text; it deletes no contact.
        rig.search.setText(QStringLiteral("jx"));
        rig.search.setCursorPosition(1);
        // The cursor sits after j, so Delete removes the x; a silent prompter and six stored names
        // show that no contact went.
        QTest::keyClick(&rig.search, Qt::Key_Delete);
        QCOMPARE(rig.search.text(), QStringLiteral("j"));
        QVERIFY(rig.prompter.shown.isEmpty());
        QCOMPARE(rig.storedNames().size(), 6);
    }

    void deleteSelectsTheItemAbove_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("selectedAfter");

        // Bjorn is first in the list, so nothing is left selected after him.
        QTest::newRow("first item") << "Bjorn" << true << QString();
        QTest::newRow("another item") << "John" << true << "JOANNA";
        // Cancelled: John stays listed, stored and selected.
        QTest::newRow("cancelled") << "John" << false << "John";
    }

    void deleteSelectsTheItemAbove()
    {
        QFETCH(QString, deleted);
        QFETCH(bool, confirmed);
        QFETCH(QString, selectedAfter);
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // One scripted answer for the one confirmation the delete asks for.
        rig.prompter.answers = {confirmed};
        press(rig.tree, rig.item(deleted), Qt::RightButton);
        QVERIFY(choose(rig.window, "cmdcontacts", "deleteAction"));
        QCOMPARE(rig.prompter.shown, QStringList{QStringLiteral("Do you really want to delete '") + deleted +
                                                 "' from Contact list ?"});
        QCOMPARE(rig.item(deleted) == nullptr, confirmed);
        QCOMPARE(rig.storedNames().contains(deleted), !confirmed);
        QCOMPARE(rig.storedNames().size(), confirmed ? 5 : 6);
        QCOMPARE(rig.selectedLabel(), selectedAfter);
    }

    void menuGreyingFollowsTheSelection()
    {
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // Opens the menu, lists the enabled entries by object name and hides it again, so each
        // call sees the greying of that moment.
        auto enabled = [&rig] {
            QMenu* menu = openMenu(rig.window, "cmdcontacts");
            QStringList out;
            for (QAction* a : menu->actions()) {
                if (a->isEnabled())
                    out << a->objectName();
            }
            menu->hide();
            return out;
        };
        QCOMPARE(enabled(), QStringList{"addContactAction"});
        press(rig.tree, rig.item(QStringLiteral("jo")), Qt::RightButton);
        QCOMPARE(enabled(), (QStringList{"callAction", "editAction", "deleteAction"}));
        // The background click clears the selection, so only adding is offered again.
        rig.clickBackground();
        QCOMPARE(enabled(), QStringList{"addContactAction"});

        // Commands that need a selection say so without one.
        rig.window.editSelected();
        rig.window.deleteSelected();
        QTest::keyClick(&rig.tree, Qt::Key_Delete);
        QCOMPARE(rig.prompter.shown,
                 QStringList(3, QStringLiteral("No Item Selected, First Select an Item")));
    }

    void callFromTheWindowReachesTheEngine()
    {
        PhoneRig phone;
        PhoneModelHost host(phone);
        ContactsWindowRig rig(host);
        // JOANNA has only a phone number, so that is the number dialled.
        doubleClick(rig.tree, rig.item(QStringLiteral("JOANNA")));
        const QList<FakeEngine::Call> calls = phone.engine.callsNamed(QStringLiteral("dll_makeCall"));
        QCOMPARE(calls.size(), 1);
        // Exactly one call reaches the engine, with the number built into a SIP address; the other
        // argument is compared as the fake engine recorded it.
        QCOMPARE(calls.at(0).args, (QVariantList{7, QStringLiteral("sip:5550222@10.0.0.1")}));
        QCOMPARE(phone.view.label(PhoneLabel::PhoneName), QStringLiteral("JOANNA"));
        QCOMPARE(phone.state().active().dialedNumber, QStringLiteral("5550222"));
        // Dialling hides the window and reports the close to the host once.
        QVERIFY(!rig.window.isVisible());
        QCOMPARE(host.closes, 1);

        // With that call ringing on the line a second one is refused and the displays stay as they are.
        phone.fire(phone.state().active().callId, QUARN_CALL_RINGING);
        rig.window.showWhereItWas();
        press(rig.tree, rig.item(QStringLiteral("Bjorn")), Qt::RightButton);
        QVERIFY(choose(rig.window, "cmdcontacts", "callAction"));
        // The prompter lists only this refusal; the double click above asked nothing.
        QCOMPARE(rig.prompter.shown, QStringList{"Multiple calls are not allowed in the application"});
        QCOMPARE(phone.view.label(PhoneLabel::Number), QStringLiteral("5550222"));
        // The engine still holds one call, and the number display still shows JOANNA's number.
        QCOMPARE(phone.engine.callsNamed(QStringLiteral("dll_makeCall")).size(), 1);
        QVERIFY(rig.window.isVisible());
    }

    void callPrefersTheMobileAndNeedsRegistration()
    {
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // Not ready to call: the window shows a message and dials nothing.
        host.ready = false;
        press(rig.tree, rig.item(QStringLiteral("Bjorn")), Qt::RightButton);
        QVERIFY(choose(rig.window, "cmdcontacts", "callAction"));
        QCOMPARE(rig.prompter.shown, QStringList{"You are not Registered"});
        QVERIFY(host.numbersAtDial.isEmpty());

        host.ready = true;
        // Bjorn stays selected, so choosing call again dials his mobile rather than his phone
        // number.
        QVERIFY(choose(rig.window, "cmdcontacts", "callAction"));
        QCOMPARE(host.numbersAtDial, QStringList{"5550444"});
        QCOMPARE(host.nameDisplay, QStringLiteral("Bjorn"));
    }
};

QTEST_MAIN(TestCContact)
#include "tst_ccontact.moc"
