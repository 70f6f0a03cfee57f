/*
 * Tests the contact editor dialog that the contacts window opens from its menu: adding, renaming,
 * trimming names, checking entries, the Enter and Escape keys, and what the form shows on open.
 * Most tests go through runEditor, which sets up a handler for the modal dialog and then picks a
 * menu entry through choose to open it. The handler types into the edit boxes, presses OK and
 * records what happened in an EditorRun. Each test then checks the rig's tree labels, the stored
 * names and the contact book.
 */
#include "ContactsWindowRig.h"
#include "WidgetShots.h"
#include "ui/contacts/CContactProperties.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace SideWindowTesting;

namespace {

using Fields = QMap<QString, QString>; // edit box objectName -> text typed

// Looks an edit box up by its object name; the result is used without a null check, so a wrong
// name in a test's Fields crashes the run.
QLineEdit* box(QWidget& dialog, const QString& name)
{
    return dialog.findChild<QLineEdit*>(name);
}

// What one run of the editor saw before it was closed.
struct EditorRun
{
    QStringList messages;    // boxes shown after OK
    bool stayedOpen = false; // OK left the dialog open
    bool nameHadFocus = false;
    // Text of every edit box as the dialog opened, read before anything is typed, so an edit run
    // can show what the form was filled with.
    Fields shownOnOpen;
};

// Opens the editor from the menu entry, types `fields` (replacing what the boxes hold), presses
// OK (or Enter with the focus on the control named `enterOn`), and cancels if the dialog stays open.
EditorRun runEditor(ContactsWindowRig& rig, const char* actionName, const Fields& fields,
                    const char* enterOn = nullptr)
{
    EditorRun run;
    // The handler is set up before choose opens the dialog, and it captures run by reference so
    // its findings are there once the modal run ends.
    whenModal<CContactProperties>([&](CContactProperties& dialog) {
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            run.shownOnOpen[edit->objectName()] = edit->text();
        for (const QString& key : fields.keys())
            box(dialog, key)->setText(fields.value(key));
        // Only messages shown after this point belong to the OK press; earlier ones are cut off
        // with mid(before).
        const int before = static_cast<int>(rig.prompter.shown.size());
        if (enterOn) {
            auto* target = dialog.findChild<QWidget*>(QLatin1String(enterOn));
            target->setFocus();
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return); // to the focused control
        } else
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        run.messages = rig.prompter.shown.mid(before);
        // Still visible after OK means the dialog refused the entries; Cancel then closes it so
        // the modal run can return.
        run.stayedOpen = dialog.isVisible();
        run.nameHadFocus = dialog.focusWidget() == box(dialog, QStringLiteral("nameEdit"));
        if (run.stayedOpen)
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    // When the menu entry cannot be chosen, the handler never runs, and a marker message makes the
    // test fail visibly instead of passing on an empty list.
    if (!choose(rig.window, "cmdcontacts", actionName))
        run.messages << QStringLiteral("(menu entry greyed)");
    return run;
}

} // namespace

class TestCContactProperties : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addChecksTheEntries_data()
    {
        QTest::addColumn<Fields>("fields");
        // An empty message means the contact is expected to be stored with no box shown.
        QTest::addColumn<QString>("message"); // empty: stored
        // Whether the failure is expected to put the focus back on the name box; the two
        // 25-character limit rows show a message but leave the focus alone.
        QTest::addColumn<bool>("validationFailed");

        // A valid base entry; each row changes one box of it through the with helper.
        const Fields ann{{"nameEdit", "Ann"}, {"phoneEdit", "5550900"}};
        auto with = [&ann](const char* key, const QString& text) {
            Fields f = ann;
            f[QString::fromLatin1(key)] = text;
            return f;
        };
        QTest::newRow("no number") << with("phoneEdit", "")
                                   << "UserName and Contact number can not be left blank" << true;
        QTest::newRow("mobile with plus")
            << with("mobileEdit", "+4915550900") << "Mobile number should be numeric" << true;
        QTest::newRow("phone with a space")
            << with("phoneEdit", "+49 5550") << "Phone number should not contain special characters" << true;
        // The test expects a minus in the phone number to be accepted while a space is refused.
        QTest::newRow("phone with a minus") << with("phoneEdit", "+49-5550") << "" << false;
        QTest::newRow("email without dot") << with("emailEdit", "a@b") << "Email address not valid" << true;
        QTest::newRow("email with dot") << with("emailEdit", "a@b.c") << "" << false;
        // A dot anywhere after the @, even right after it, passes; a dot only before the @ does
        // not.
        QTest::newRow("email dot right after at") << with("emailEdit", "a@.b") << "" << false;
        QTest::newRow("email dot only before at")
            << with("emailEdit", "a.b@c") << "Email address not valid" << true;
        QTest::newRow("26-character name") << with("nameEdit", QString(26, QLatin1Char('n')))
                                           << "Contact name can take only 25 characters " << false;
        QTest::newRow("26-digit mobile") << with("mobileEdit", QString(26, QLatin1Char('9')))
                                         << "Contact number can take only 25 digits" << false;
    }

    void addChecksTheEntries()
    {
        QFETCH(Fields, fields);
        QFETCH(QString, message);
        QFETCH(bool, validationFailed);
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        const QStringList before = rig.labels();

        const EditorRun run = runEditor(rig, "addContactAction", fields);
        if (message.isEmpty()) {
            QVERIFY(run.messages.isEmpty());
            QVERIFY(!run.stayedOpen);
            // The rig starts with six contacts, so a stored entry makes seven and a refused one
            // leaves six.
            QCOMPARE(rig.book.contacts().count(), 7);
            QVERIFY(rig.item(fields.value("nameEdit")));
            return;
        }
        QCOMPARE(run.messages, QStringList{message});
        QVERIFY(run.stayedOpen);
        if (validationFailed)
            QVERIFY(run.nameHadFocus);
        QCOMPARE(rig.book.contacts().count(), 6);
        QCOMPARE(rig.labels(), before);
    }

    void addTrimsTheNameAndKeepsItOnAnUnchangedEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");

        QTest::newRow("spaces only") << "   "
                                     << "<No Name>";
        QTest::newRow("spaces around a word") << "  Word  "
                                              << "Word";
    }

    void addTrimsTheNameAndKeepsItOnAnUnchangedEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // Enter is pressed with the focus on the name box, so the name is taken through the
        // keyboard path rather than the OK button.
        runEditor(rig, "addContactAction", {{"nameEdit", typed}, {"mobileEdit", "5550777"}}, "nameEdit");
        QCOMPARE(rig.storedNames().last(), stored);
        QVERIFY(rig.item(stored));
        // Adding a contact leaves no item selected in the tree.
        QVERIFY(rig.selectedLabel().isEmpty());

        press(rig.tree, rig.item(stored), Qt::RightButton);
        // Opening the editor on the new contact and pressing OK with nothing typed must neither
        // change the stored name nor add a second tree item.
        const EditorRun edit = runEditor(rig, "editAction", {});
        QCOMPARE(edit.shownOnOpen.value("nameEdit"), stored);
        QCOMPARE(edit.shownOnOpen.value("mobileEdit"), QStringLiteral("5550777"));
        QCOMPARE(rig.storedNames().last(), stored);
        QCOMPARE(rig.labels().count(stored), 1);
    }

    void renameMovesTheItemAndStoresWhatWasTyped()
    {
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        press(rig.tree, rig.item(QStringLiteral("Bjorn")), Qt::RightButton);
        const EditorRun run = runEditor(rig, "editAction", {{"nameEdit", "Zed"}, {"cityEdit", "Oslo"}});
        QVERIFY(!run.stayedOpen);
        // The renamed contact moves to the end of the sorted labels, after "Tom & Jerry".
        QCOMPARE(rig.labels(), (QStringList{"jo", "JOANNA", "John", "Tom & Jerry", "Zed"}));
        // In the book the record stays at index 3, keeps its mobile number and takes the new name
        // and city; the count of stored names stays at six.
        const ContactRecord& zed = rig.book.contacts().at(3);
        QCOMPARE(zed.name, QStringLiteral("Zed"));
        QCOMPARE(zed.city, QStringLiteral("Oslo"));
        QCOMPARE(zed.mobile, QStringLiteral("5550444"));
        QCOMPARE(rig.storedNames().size(), 6);
    }

    void enterRunsOkWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("focused");
        // Enter must run OK even when the focus is on the Cancel button.
        for (const char* name : {"phoneEdit", "officeRadio", "okButton", "cancelButton"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void enterRunsOkWhereverTheFocusIs()
    {
        QFETCH(QString, focused);
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        // Keeps the bytes alive for the whole runEditor call, because constData only points into
        // this array.
        const QByteArray name = focused.toLatin1();
        const EditorRun run = runEditor(rig, "addContactAction",
                                        {{"nameEdit", "Ann"}, {"phoneEdit", "5550900"}}, name.constData());
        QVERIFY(!run.stayedOpen);
        QVERIFY(rig.item(QStringLiteral("Ann")));
    }

    void escapeAndCancelChangeNothing()
    {
        RecordingSideWindowHost host;
        ContactsWindowRig rig(host);
        press(rig.tree, rig.item(QStringLiteral("John")), Qt::RightButton);
        whenModal<CContactProperties>([](CContactProperties& dialog) {
            box(dialog, QStringLiteral("nameEdit"))->setText(QStringLiteral("Changed"));
            // Escape closes the dialog, so the typed "Changed" must not reach the book or the
            // tree.
            QTest::keyClick(box(dialog, QStringLiteral("nameEdit")), Qt::Key_Escape);
        });
        QVERIFY(choose(rig.window, "cmdcontacts", "editAction"));
        QCOMPARE(rig.book.contacts().at(0).name, QStringLiteral("John"));
        QVERIFY(rig.item(QStringLiteral("John")));
        QVERIFY(!rig.window.editor().isVisible());
    }

    void formShowsItsGroupsAndTheContactsAddressKind()
    {
        RecordingSideWindowHost host;
        ContactList list;
        ContactRecord office = contact(QStringLiteral("Ola"), QStringLiteral("5550100"), {}, {});
        // An address kind of "OA" is expected to select the Office button when the editor opens.
        office.addressKind = QStringLiteral("OA");
        office.email = QStringLiteral("ola@example.test");
        list.add(office);
        ContactsWindowRig rig(host, list);
        bool officeChosen = false;
        QStringList groups;
        press(rig.tree, rig.item(QStringLiteral("Ola")), Qt::RightButton);
        whenModal<CContactProperties>([&](CContactProperties& dialog) {
            officeChosen = dialog.findChild<QRadioButton*>(QStringLiteral("officeRadio"))->isChecked();
            for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
                groups << group->title();
            saveWidgetShots(dialog, QStringLiteral("contact-editor"));
            // Closes the dialog without saving once its state has been read.
            dialog.reject();
        });
        QVERIFY(choose(rig.window, "cmdcontacts", "editAction"));
        QVERIFY(officeChosen);
        QCOMPARE(groups, (QStringList{"Enter Details", "Contact Methods"}));

        // A new contact starts empty with Home chosen, whatever the last run showed.
        rig.clickBackground();
        bool homeChosen = false;
        // Starts as "?" so that a handler that never ran fails the empty-name check below.
        QString name = QStringLiteral("?");
        whenModal<CContactProperties>([&](CContactProperties& dialog) {
            homeChosen = dialog.findChild<QRadioButton*>(QStringLiteral("homeRadio"))->isChecked();
            name = box(dialog, QStringLiteral("nameEdit"))->text();
            dialog.reject();
        });
        // Opened right after an edit of an Office contact, the add dialog must still start on Home
        // with an empty name.
        QVERIFY(choose(rig.window, "cmdcontacts", "addContactAction"));
        QVERIFY(homeChosen);
        QCOMPARE(name, QString());
    }
};

QTEST_MAIN(TestCContactProperties)
#include "tst_ccontactproperties.moc"
