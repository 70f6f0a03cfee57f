/*
 * Tests the contact book with a scripted prompter and the in-memory tree. Each case feeds editor
 * entries or stored records through ContactBook, then checks the returned result, the messages the
 * prompter shows, what the contact list holds and what the tree lists. Validation is checked both
 * on its own and through acceptEditor, where too-long entries and a full list are separate
 * outcomes. Later cases cover editing and deleting same-named contacts by id, a view destroyed
 * before the book, tool tip texts, setting up from a saved file and searching.
 */
#include "FakeContactsTree.h"
#include "ScriptedPrompter.h"
#include "TempDataFolder.h"
#include "contacts/ContactBook.h"
#include "contacts/ContactFile.h"
#include "contacts/ContactSearch.h"
#include "contacts/ContactToolTips.h"

#include <QTest>

namespace {

// Every row built from this starts with a phone number, so it passes the blank rule unless a test
// clears that phone; the default phone is five digits, well under the 25-digit limit.
ContactEntries entries(const QString& name, const QString& phone = QStringLiteral("12345"))
{
    ContactEntries e;
    e.name = name;
    e.phone = phone;
    return e;
}

// The three numbers are given as mobile, phone, pager in that order; every other field keeps its
// default.
ContactRecord record(const QString& name, const QString& mobile, const QString& phone, const QString& pager)
{
    ContactRecord r;
    r.name = name;
    r.mobile = mobile;
    r.phone = phone;
    r.pager = pager;
    return r;
}

// Expected when the name or every number is empty; the length test also uses it to tell an invalid
// row from a too-long one.
const QString blank = QStringLiteral("UserName and Contact number can not be left blank");
const QString notValid = QStringLiteral("Email address not valid");

} // namespace

class TestContactBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validation_data()
    {
        QTest::addColumn<ContactEntries>("entries");
        QTest::addColumn<QString>("message"); // empty: valid

        // fifty is exactly 50 characters and email50 is 46 + 4 = 50, so each length rule is tried
        // at the limit and one character past it.
        const QString fifty(50, QLatin1Char('c'));
        const QString email50 = QString(46, QLatin1Char('a')) + QStringLiteral("@b.c");
        // Starts from entries that pass for "Ann" and applies one change, so a row's message can
        // only come from that change.
        auto with = [](auto change) {
            ContactEntries e = entries(QStringLiteral("Ann"));
            change(e);
            return e;
        };

        QTest::newRow("valid") << entries(QStringLiteral("Ann")) << QString();
        // A name made only of spaces counts as filled in here; the add test shows it is later
        // stored as "<No Name>".
        QTest::newRow("name of spaces passes") << entries(QStringLiteral("   ")) << QString();
        QTest::newRow("empty name") << entries(QString()) << blank;
        // Clearing the phone leaves no number at all, because entries() fills no other number.
        QTest::newRow("no number at all") << entries(QStringLiteral("Ann"), QString()) << blank;
        // Any single number satisfies the blank rule: with the phone cleared, the pager alone is
        // enough.
        QTest::newRow("pager alone is enough") << with([](ContactEntries& e) {
            e.phone.clear();
            e.pager = QStringLiteral("77");
        }) << QString();
        QTest::newRow("mobile with plus")
            << with([](ContactEntries& e) { e.mobile = QStringLiteral("+4412"); })
            << "Mobile number should be numeric";
        // Numeric here means ASCII digits only: a digit from another script fails just like a '+'.
        QTest::newRow("mobile with a non-ASCII digit")
            << with([](ContactEntries& e) { e.mobile = QStringLiteral("12\u0663"); })
            << "Mobile number should be numeric";
        // The phone follows a looser rule than the other numbers: a space fails, but '-', '+',
        // brackets, letters, '#' and '*' all pass (the full set of rejected characters is tried in
        // everyPhoneSpecialCharacterIsRejected).
        QTest::newRow("phone with space") << entries(QStringLiteral("Ann"), QStringLiteral("+12 3456"))
                                          << "Phone number should not contain special characters";
        QTest::newRow("phone with minus")
            << entries(QStringLiteral("Ann"), QStringLiteral("+12-3456")) << QString();
        QTest::newRow("phone with letters and brackets")
            << entries(QStringLiteral("Ann"), QStringLiteral("(0)ABC+x#*")) << QString();
        QTest::newRow("pager") << with([](ContactEntries& e) { e.pager = QStringLiteral("12a"); })
                               << "Pager number should be numeric";
        QTest::newRow("fax") << with([](ContactEntries& e) { e.fax = QStringLiteral("1.2"); })
                             << "Fax should be numeric";
        QTest::newRow("pin code") << with([](ContactEntries& e) { e.pinCode = QStringLiteral("12 3"); })
                                  << "Pincode should be numeric";
        // 50 characters pass and 51 fail, so despite the wording "less than 50" the limit allows
        // exactly 50; city and country follow the same bound.
        QTest::newRow("email of 50") << with([&](ContactEntries& e) { e.email = email50; }) << QString();
        QTest::newRow("email of 51") << with([&](ContactEntries& e) { e.email = QLatin1Char('x') + email50; })
                                     << "Email address should be less than 50 characters";
        QTest::newRow("city of 50") << with([&](ContactEntries& e) { e.city = fifty; }) << QString();
        QTest::newRow("city of 51") << with([&](ContactEntries& e) { e.city = fifty + QLatin1Char('c'); })
                                    << "City should be less than 50 characters";
        QTest::newRow("country of 51")
            << with([&](ContactEntries& e) { e.country = fifty + QLatin1Char('c'); })
            << "Country should be less than 50 characters";
        // Taken together, the email rows accept an '@' with a '.' somewhere after it (even
        // "a@.b"). A '.' only before the '@' fails, and so does a missing '@'.
        QTest::newRow("email a@b") << with([](ContactEntries& e) { e.email = QStringLiteral("a@b"); })
                                   << notValid;
        QTest::newRow("email a@b.c") << with([](ContactEntries& e) { e.email = QStringLiteral("a@b.c"); })
                                     << QString();
        QTest::newRow("email a@.b") << with([](ContactEntries& e) { e.email = QStringLiteral("a@.b"); })
                                    << QString();
        QTest::newRow("email a.b@c") << with([](ContactEntries& e) { e.email = QStringLiteral("a.b@c"); })
                                     << notValid;
        QTest::newRow("email without @")
            << with([](ContactEntries& e) { e.email = QStringLiteral("a.b"); }) << notValid;
        // The rules run in a fixed order: the first that fails is the one shown.
        QTest::newRow("mobile before phone") << with([](ContactEntries& e) {
            e.mobile = QStringLiteral("+1");
            e.phone = QStringLiteral("1 2");
        }) << "Mobile number should be numeric";
        // 51 'e' characters also lack an '@', yet the length message is shown, so length is
        // checked before form.
        QTest::newRow("long email before its form")
            << with([](ContactEntries& e) { e.email = QString(51, QLatin1Char('e')); })
            << "Email address should be less than 50 characters";
        // 26-character names and numbers pass validateContact; the 25-character limit is enforced
        // only by acceptEditor, tested below.
        QTest::newRow("long name and number pass validation")
            << entries(QString(26, QLatin1Char('n')), QString(26, QLatin1Char('1'))) << QString();
    }

    void validation()
    {
        QFETCH(ContactEntries, entries);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        // validateContact returns true exactly when no message is expected, and on failure shows
        // exactly one message, the first failing rule's.
        QCOMPARE(validateContact(entries, prompter), message.isEmpty());
        QCOMPARE(prompter.shown, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void everyPhoneSpecialCharacterIsRejected()
    {
        const QString special = QStringLiteral("\\><\":][}|{` @^%$&");
        // The size check guards the literal itself: a character dropped from it would otherwise go
        // untested without any failure.
        QCOMPARE(special.size(), 17);
        // Each character sits between digits, so nothing else in the phone can trigger the
        // message.
        for (QChar c : special) {
            const ContactEntries e =
                entries(QStringLiteral("Ann"), QStringLiteral("12") + c + QStringLiteral("3"));
            // contactEntriesProblem gives the same text as validateContact but returns it instead
            // of showing it.
            QCOMPARE(contactEntriesProblem(e), std::optional<QString>(QStringLiteral(
                                                   "Phone number should not contain special characters")));
        }
    }

    void okRejectsLongNamesAndNumbers_data()
    {
        QTest::addColumn<ContactEntries>("entries");
        QTest::addColumn<QString>("message");

        // The expected text ends with a space and the comparison is exact, so that space must be
        // kept.
        QTest::newRow("name of 26") << entries(QString(26, QLatin1Char('n')))
                                    << "Contact name can take only 25 characters ";
        QTest::newRow("phone of 26") << entries(QStringLiteral("Ann"), QString(26, QLatin1Char('1')))
                                     << "Contact number can take only 25 digits";
        ContactEntries mobile = entries(QStringLiteral("Ann"));
        mobile.mobile = QString(26, QLatin1Char('1'));
        QTest::newRow("mobile of 26") << mobile << "Contact number can take only 25 digits";
        // An empty name must still give the blank message through acceptEditor, with
        // InvalidEntries rather than TooLong.
        QTest::newRow("invalid entries") << entries(QString()) << blank;
    }

    void okRejectsLongNamesAndNumbers()
    {
        QFETCH(ContactEntries, entries);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        book.setView(&tree);
        // Add and Edit must refuse the same way. In Edit the id 1 names no contact in this empty
        // book, yet the result is still TooLong or InvalidEntries, not ContactGone.
        for (auto mode : {ContactBook::EditorMode::Add, ContactBook::EditorMode::Edit}) {
            // Cleared each pass so the comparison sees only the message of the current mode.
            prompter.shown.clear();
            const ContactBook::EditorResult result = book.acceptEditor(mode, entries, 1);
            QCOMPARE(result, message == blank ? ContactBook::EditorResult::InvalidEntries
                                              : ContactBook::EditorResult::TooLong);
            QCOMPARE(prompter.shown, QStringList{message});
        }
        // Neither mode stored a contact or touched the tree.
        QCOMPARE(book.contacts().count(), 0);
        QVERIFY(tree.items.isEmpty());
    }

    void twentyFiveCharactersAreAccepted()
    {
        ScriptedPrompter prompter;
        ContactBook book(prompter);
        // 25 characters in name, phone and mobile is the longest accepted; no view is set, and the
        // add still stores.
        ContactEntries e = entries(QString(25, QLatin1Char('n')), QString(25, QLatin1Char('1')));
        e.mobile = QString(25, QLatin1Char('2'));
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Add, e), ContactBook::EditorResult::Stored);
        QVERIFY(prompter.shown.isEmpty());
    }

    void addStoresTrimmedNameAndListsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");

        QTest::newRow("plain") << "Bob"
                               << "Bob";
        QTest::newRow("spaces around") << "  Bob  "
                                       << "Bob";
        // A name of only spaces trims to nothing and is stored as the placeholder "<No Name>".
        QTest::newRow("only spaces") << "   "
                                     << "<No Name>";
        // Only space characters are stripped from the ends: the trailing ' ' goes, while the tabs
        // and the space after "Bob" stay.
        QTest::newRow("tabs stay") << "\tBob \t "
                                   << "\tBob \t";
    }

    void addStoresTrimmedNameAndListsIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        book.setView(&tree);
        // "Zed" goes in first, so the new contact is at list index 1 but first in the tree. Every
        // stored form of the typed name sorts before "Zed", which shows the list keeps add order
        // while the tree orders by label.
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Add, entries(QStringLiteral("Zed"))),
                 ContactBook::EditorResult::Stored);

        ContactEntries e = entries(typed, QStringLiteral("555"));
        e.nickName = QStringLiteral("nick");
        e.email = QStringLiteral("b@x.org");
        // office set to true is stored as addressKind "OA"; Zed, added with office left false,
        // gets "HA".
        e.office = true;
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Add, e), ContactBook::EditorResult::Stored);

        const ContactList& list = book.contacts();
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.at(1).name, stored);
        QCOMPARE(list.at(1).nickName, QStringLiteral("nick"));
        QCOMPARE(list.at(1).addressKind, QStringLiteral("OA"));
        QCOMPARE(list.at(1).email, QStringLiteral("b@x.org"));
        QCOMPARE(list.at(0).addressKind, QStringLiteral("HA"));
        QCOMPARE(tree.labels(), (QStringList{stored, QStringLiteral("Zed")}));
        // The tree item carries the id the list gave that record, not its index.
        QCOMPARE(tree.items.at(0).id, list.idAt(1));
        // With only a phone filled in, the list tip names Phone and its number; its exact spacing
        // is part of the comparison.
        QCOMPARE(tree.items.at(0).toolTip,
                 std::optional<QString>(QStringLiteral("\n     Phone           555    \n\n")));
        QVERIFY(prompter.shown.isEmpty());
    }

    void addWithEveryslotUsedShowsAMessageAndStoresNothing()
    {
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        // The slots are filled through the list before any view is set, so the tree starts empty
        // and any item in it could only come from the refused add.
        for (int i = 0; i < ContactList::capacity; ++i)
            book.contacts().add(record(QString::number(i), {}, QStringLiteral("1"), {}));
        book.setView(&tree);
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Add, entries(QStringLiteral("Late"))),
                 ContactBook::EditorResult::ListFull);
        QCOMPARE(prompter.shown.size(), 1);
        // Only the word "full" is checked, not the whole message.
        QVERIFY(prompter.shown.at(0).contains(QStringLiteral("full")));
        QCOMPARE(book.contacts().count(), ContactList::capacity);
        QVERIFY(tree.items.isEmpty());
    }

    void editChangesTheSelectedTwin()
    {
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        book.contacts().add(record(QStringLiteral("Ann"), QStringLiteral("111"), {}, {}));
        book.contacts().add(record(QStringLiteral("Bob"), {}, QStringLiteral("222"), {}));
        book.contacts().add(record(QStringLiteral("Ann"), QStringLiteral("333"), {}, {}));
        book.setView(&tree);
        book.populateView();
        // Index 2 is the second Ann; editing by this id must change that record and leave the
        // first Ann, with the same name, alone.
        const ContactId secondAnn = book.contacts().idAt(2);

        // entriesFor turns the stored record back into editor entries; a record made with no
        // addressKind reads back with office false.
        std::optional<ContactEntries> e = book.entriesFor(secondAnn);
        QVERIFY(e);
        QCOMPARE(e->mobile, QStringLiteral("333"));
        QVERIFY(!e->office);
        e->mobile = QStringLiteral("444");
        e->office = true;
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Edit, *e, secondAnn),
                 ContactBook::EditorResult::Stored);
        QCOMPARE(book.contacts().at(0).mobile, QStringLiteral("111"));
        QCOMPARE(book.contacts().at(2).mobile, QStringLiteral("444"));
        QCOMPARE(book.contacts().at(2).addressKind, QStringLiteral("OA"));
        QCOMPARE(book.entriesFor(secondAnn)->office, true);
        // Both Ann items remain; only the item carrying secondAnn's id is checked for the new
        // mobile tip.
        QCOMPARE(tree.labels(), (QStringList{"Ann", "Ann", "Bob"}));
        for (const FakeContactsTree::Item& item : tree.items) {
            if (item.id == secondAnn)
                QCOMPARE(item.toolTip,
                         std::optional<QString>(QStringLiteral("\n     Mobile           444    \n\n")));
        }

        // Renaming moves the item to its new place; the name is kept as typed.
        e->name = QStringLiteral(" Cy ");
        // Unlike Add, Edit keeps the spaces in " Cy ", and the item moves before "Ann" because a
        // space sorts before 'A'.
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Edit, *e, secondAnn),
                 ContactBook::EditorResult::Stored);
        QCOMPARE(tree.labels(), (QStringList{" Cy ", "Ann", "Bob"}));
        // The moved item keeps its id and still has a tool tip.
        QCOMPARE(tree.items.at(0).id, secondAnn);
        QVERIFY(tree.items.at(0).toolTip);
        QCOMPARE(book.contacts().at(2).name, QStringLiteral(" Cy "));
        QCOMPARE(book.contacts().count(), 3);
    }

    void editOfADeletedContactIsRefused()
    {
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        book.contacts().add(record(QStringLiteral("Ann"), QStringLiteral("111"), {}, {}));
        book.contacts().add(record(QStringLiteral("Bob"), {}, QStringLiteral("222"), {}));
        book.setView(&tree);
        book.populateView();
        const ContactId ann = book.contacts().idAt(0);
        const ContactEntries e = *book.entriesFor(ann);
        // No answer is scripted here and the delete goes through; its prompt is cleared so only
        // the edit messages are compared.
        QVERIFY(book.deleteContact(ann));
        prompter.shown.clear();

        // Neither the old name nor a new one brings the deleted contact back: each attempt gives
        // ContactGone, shows one message and stores nothing.
        for (const QString& name : {QStringLiteral("Ann"), QStringLiteral("Cy")}) {
            ContactEntries changed = e;
            changed.name = name;
            QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Edit, changed, ann),
                     ContactBook::EditorResult::ContactGone);
        }
        QCOMPARE(prompter.shown, (QStringList{contactGoneMessage(), contactGoneMessage()}));
        QCOMPARE(book.contacts().count(), 1);
        QCOMPARE(book.contacts().at(0).name, QStringLiteral("Bob"));
        QCOMPARE(tree.labels(), QStringList{"Bob"});
    }

    void viewDestroyedFirstIsForgotten()
    {
        ScriptedPrompter prompter;
        ContactBook book(prompter);
        // Held in an optional so the tree can be destroyed while the book is still alive.
        std::optional<FakeContactsTree> tree(std::in_place);
        book.setView(&*tree);
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Add, entries(QStringLiteral("Ann"))),
                 ContactBook::EditorResult::Stored);
        QCOMPARE(tree->labels(), QStringList{"Ann"});
        tree.reset();
        // The storage is still there: a call through a stale pointer would reach a dead object.
        const ContactId ann = book.contacts().idAt(0);
        // Edit, add, search and delete all run after the view is gone, and each must still work on
        // the list.
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Edit, entries(QStringLiteral("Bo")), ann),
                 ContactBook::EditorResult::Stored);
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Add, entries(QStringLiteral("Cy"))),
                 ContactBook::EditorResult::Stored);
        book.applySearch(QStringLiteral("b"));
        QVERIFY(book.deleteContact(ann));
        QCOMPARE(book.contacts().count(), 1);

        FakeContactsTree later;
        {
            // A shorter-lived book attaches the same tree and is destroyed; after that, book must
            // still be able to attach to that tree and fill it.
            ContactBook shortLived(prompter);
            shortLived.setView(&later);
        }
        book.setView(&later);
        book.populateView();
        // Only "Cy" is listed: "Bo" was deleted, and populateView shows the stored contacts rather
        // than the earlier "b" search.
        QCOMPARE(later.labels(), QStringList{"Cy"});
    }

    void addedNameSurvivesAnUnchangedEdit()
    {
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        book.setView(&tree);
        // Add trims "  Word  " to "Word"; submitting the entries read back unchanged must keep the
        // trimmed name.
        book.acceptEditor(ContactBook::EditorMode::Add, entries(QStringLiteral("  Word  ")));
        const ContactId id = book.contacts().idAt(0);
        QCOMPARE(book.acceptEditor(ContactBook::EditorMode::Edit, *book.entriesFor(id), id),
                 ContactBook::EditorResult::Stored);
        QCOMPARE(book.contacts().at(0).name, QStringLiteral("Word"));
        QCOMPARE(tree.labels(), QStringList{"Word"});
    }

    void deleteRemovesTheSelectedTwinAfterConfirmation()
    {
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        book.contacts().add(record(QStringLiteral("Ann"), QStringLiteral("111"), {}, {}));
        book.contacts().add(record(QStringLiteral("Ann"), QStringLiteral("222"), {}, {}));
        book.setView(&tree);
        book.populateView();
        const ContactId second = book.contacts().idAt(1);

        // The confirmation is answered no, so nothing is removed, and the prompt names the contact
        // being deleted.
        prompter.answers = {false};
        QVERIFY(!book.deleteContact(second));
        QCOMPARE(prompter.shown, QStringList{"Do you really want to delete 'Ann' from Contact list ?"});
        QCOMPARE(book.contacts().count(), 2);
        QCOMPARE(tree.items.size(), 2);

        // No scripted answer is left and this time the delete goes through, removing only the
        // record with this id.
        QVERIFY(book.deleteContact(second));
        QCOMPARE(book.contacts().count(), 1);
        QCOMPARE(book.contacts().at(0).mobile, QStringLiteral("111"));
        QCOMPARE(tree.items.size(), 1);
        QCOMPARE(tree.items.at(0).id, book.contacts().idAt(0));
        // A second delete of the same id returns false.
        QVERIFY(!book.deleteContact(second));
    }

    void numberToCallIsTheSelectedContactsFirstMethod()
    {
        ScriptedPrompter prompter;
        ContactBook book(prompter);
        // add returns the new id as an optional; dereferencing is fine because these adds fit in
        // the list.
        const ContactId pagerOnly =
            *book.contacts().add(record(QStringLiteral("Ann"), {}, {}, QStringLiteral("9")));
        const ContactId both =
            *book.contacts().add(record(QStringLiteral("Ann"), QStringLiteral("1"), QStringLiteral("2"), {}));
        const ContactId none = *book.contacts().add(record(QStringLiteral("Ann"), {}, {}, {}));
        // Mobile is preferred to phone, a pager is used when it is the only number, and a contact
        // with no number gives nullopt.
        QCOMPARE(book.numberToCall(pagerOnly), std::optional<QString>(QStringLiteral("9")));
        QCOMPARE(book.numberToCall(both), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(book.numberToCall(none), std::nullopt);
    }

    void toolTipTexts_data()
    {
        QTest::addColumn<ContactRecord>("contact");
        QTest::addColumn<QString>("listTip");   // empty: none
        QTest::addColumn<QString>("searchTip"); // empty: none

        // Each tip shows one number, picked as mobile, then phone, then pager. The list and search
        // tips differ in layout, and their padding is compared exactly.
        QTest::newRow("mobile first")
            << record(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"))
            << "\n     Mobile           1    \n\n"
            << "\nMobile       1";
        QTest::newRow("phone") << record(QStringLiteral("A"), {}, QStringLiteral("2"), QStringLiteral("3"))
                               << "\n     Phone           2    \n\n"
                               << "\nPhone       2";
        QTest::newRow("pager") << record(QStringLiteral("A"), {}, {}, QStringLiteral("3"))
                               << "\n     Pager           3    \n\n"
                               << "\nPager      3";
        // No number means neither tip; value_or maps nullopt to the empty string used in the
        // table.
        QTest::newRow("none") << record(QStringLiteral("A"), {}, {}, {}) << QString() << QString();
    }

    void toolTipTexts()
    {
        QFETCH(ContactRecord, contact);
        QFETCH(QString, listTip);
        QFETCH(QString, searchTip);
        QCOMPARE(contactToolTip(contact).value_or(QString()), listTip);
        QCOMPARE(contactSearchToolTip(contact).value_or(QString()), searchTip);
    }

    void setUpListsOnlyContactsWithANumber()
    {
        TempDataFolder data;
        ScriptedPrompter prompter;
        {
            // The writer book exists only in this block, so the second book starts with nothing
            // but the saved file.
            ContactBook writer(prompter);
            writer.contacts().add(record(QStringLiteral("Pat"), {}, {}, QStringLiteral("42")));
            writer.contacts().add(record(QStringLiteral("Nobody"), {}, {}, {}));
            QVERIFY(saveContacts(data.folder(), writer.contacts()));
        }
        FakeContactsTree tree;
        ContactBook book(prompter);
        book.setView(&tree);
        // setUp loads both contacts, yet the tree lists only "Pat", the one that has a number.
        QVERIFY(book.setUp(data.folder()));
        QCOMPARE(book.contacts().count(), 2);
        QCOMPARE(tree.labels(), QStringList{"Pat"});
        QCOMPARE(tree.items.at(0).toolTip,
                 std::optional<QString>(QStringLiteral("\n     Pager           42    \n\n")));

        // Emptying the search box lists every contact, the one without a number too.
        book.applySearch(QString());
        QCOMPARE(tree.labels(), (QStringList{"Nobody", "Pat"}));
        QCOMPARE(tree.find(QStringLiteral("Nobody"))->toolTip, std::nullopt);
        // Search results carry the search tip layout, not the list tip setUp used.
        QCOMPARE(tree.find(QStringLiteral("Pat"))->toolTip,
                 std::optional<QString>(QStringLiteral("\nPager      42")));

        ContactBook unset(prompter);
        unset.setView(&tree);
        // A folder whose parent is missing makes setUp return false.
        QVERIFY(!unset.setUp(DataFolder(data.root() + QStringLiteral("/missing/Quarn"))));
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found"); // in store order

        // The rows show a case-insensitive match at the start of the name: "Bjorn" contains "jo"
        // but not at its start, so it is left out.
        const QStringList people{"John", "Bjorn", "JOANNA", "jo", "Jim"};
        QTest::newRow("jo") << people << "jo" << QStringList{"John", "JOANNA", "jo"};
        QTest::newRow("JO") << people << "JO" << QStringList{"John", "JOANNA", "jo"};
        // A text longer than every name matches nothing.
        QTest::newRow("longer than every name") << people << "Johnathan-Longname" << QStringList();
        QTest::newRow("whole name") << people << "jim" << QStringList{"Jim"};
        QTest::newRow("empty lists all") << people << "" << people;
        QStringList many;
        for (int i = 0; i < 12; ++i)
            many << QStringLiteral("Sam %1").arg(i);
        // A non-empty search returns at most ten, the first ten in store order; an empty text
        // returns all twelve.
        QTest::newRow("at most ten, the first in store order") << many << "sam" << many.mid(0, 10);
        QTest::newRow("empty text is not capped") << many << "" << many;
    }

    void search()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        for (const QString& name : names)
            book.contacts().add(record(name, QStringLiteral("1"), {}, {}));
        book.setView(&tree);
        book.populateView();

        QStringList inStoreOrder;
        // searchContacts returns list indexes in store order; they are mapped to names for the
        // comparison.
        for (int i : searchContacts(book.contacts(), text))
            inStoreOrder << book.contacts().at(i).name;
        QCOMPARE(inStoreOrder, found);

        book.applySearch(text);
        // The tree holds the same contacts ordered by label, so the expected list is sorted before
        // comparing.
        found.sort();
        QCOMPARE(tree.labels(), found);
        for (const FakeContactsTree::Item& item : tree.items)
            QCOMPARE(item.toolTip, std::optional<QString>(QStringLiteral("\nMobile       1")));
    }

    void searchKeepsEachTwinsOwnTip()
    {
        ScriptedPrompter prompter;
        FakeContactsTree tree;
        ContactBook book(prompter);
        // Two records named Ann with different numbers: each tree item's tip must come from the
        // record with its own id, not from the first record with that name.
        book.contacts().add(record(QStringLiteral("Ann"), QStringLiteral("1"), {}, {}));
        book.contacts().add(record(QStringLiteral("Ann"), {}, QStringLiteral("2"), {}));
        book.setView(&tree);
        book.applySearch(QStringLiteral("a"));
        QCOMPARE(tree.items.size(), 2);
        for (const FakeContactsTree::Item& item : tree.items) {
            const ContactRecord& contact = book.contacts().at(book.contacts().indexOfId(item.id));
            QCOMPARE(item.toolTip, contactSearchToolTip(contact));
        }
    }
};

QTEST_GUILESS_MAIN(TestContactBook)
#include "tst_contactbook.moc"
