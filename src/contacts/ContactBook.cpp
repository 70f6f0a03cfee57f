/*
 * Keeps the contact list and the tree view in step: setUp loads the file and fills the view, and
 * each add, edit or delete changes the list and mirrors it on the view, which may be absent. The
 * editor's entries pass validation and length checks before they are stored. The user is asked and
 * told through the prompter. Contacts are found by id, not by index, so a selection whose contact
 * has gone is reported instead of acted on.
 */
#include "contacts/ContactBook.h"

#include "common/Prompter.h"
#include "contacts/ContactFile.h"
#include "contacts/ContactSearch.h"
#include "contacts/ContactToolTips.h"
#include "contacts/ContactsTreeView.h"

namespace {

constexpr int longestName = 25;
constexpr int longestNumber = 25;

// A new contact's name loses the spaces around it (only spaces: tabs stay).
QString trimmedName(const QString& typed)
{
    // "  Ann Lee  " gives "Ann Lee"; a name of spaces only gives "<No Name>".
    qsizetype first = 0, last = typed.size();
    while (first < last && typed.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && typed.at(last - 1) == QLatin1Char(' '))
        --last;
    const QString name = typed.mid(first, last - first);
    return name.isEmpty() ? QStringLiteral("<No Name>") : name;
}

} // namespace

QString contactGoneMessage()
{
    return QStringLiteral("This contact is no longer in the Contact list. Nothing was changed.");
}

ContactBook::ContactBook(Prompter& prompter) : m_prompter(prompter) {}

bool ContactBook::setUp(const DataFolder& folder)
{
    // When the load fails the view is not filled and false is returned.
    if (!loadContacts(folder, m_contacts))
        return false;
    populateView();
    return true;
}

void ContactBook::populateView()
{
    // Without a view the list alone is kept.
    if (!m_view)
        return;
    for (int i = 0; i < m_contacts.count(); ++i) {
        const ContactRecord& contact = m_contacts.at(i);
        // A contact whose tool-tip comes back empty is left out of the tree.
        if (const std::optional<QString> tip = contactToolTip(contact))
            m_view->insertItem(m_contacts.idAt(i), contact.name, tip);
    }
}

void ContactBook::applySearch(const QString& text)
{
    if (!m_view)
        return;
    // The view is emptied and refilled with the matches only, in the order searchContacts gives
    // their indexes.
    m_view->clearItems();
    // Each item carries the tip of its own contact, so twins show their own numbers.
    for (int i : searchContacts(m_contacts, text)) {
        const ContactRecord& contact = m_contacts.at(i);
        m_view->insertItem(m_contacts.idAt(i), contact.name, contactSearchToolTip(contact));
    }
}

bool ContactBook::deleteContact(ContactId id)
{
    const int index = m_contacts.indexOfId(id);
    // An unknown id returns false without asking; a declined question changes nothing.
    if (index < 0)
        return false;
    const QString question = QStringLiteral("Do you really want to delete '") + m_contacts.at(index).name +
                             QStringLiteral("' from Contact list ?");
    if (!m_prompter.confirm(question, QString()))
        return false;
    m_contacts.removeAt(index);
    if (m_view)
        m_view->removeItem(id);
    return true;
}

std::optional<QString> ContactBook::numberToCall(ContactId id) const
{
    const int index = m_contacts.indexOfId(id);
    if (index < 0)
        return std::nullopt;
    const ContactRecord& contact = m_contacts.at(index);
    // Mobile first, then phone, then pager: the first one not empty is dialled, and a contact with
    // none gives no number.
    for (const QString* number : {&contact.mobile, &contact.phone, &contact.pager}) {
        if (!number->isEmpty())
            return *number;
    }
    return std::nullopt;
}

std::optional<ContactEntries> ContactBook::entriesFor(ContactId id) const
{
    const int index = m_contacts.indexOfId(id);
    if (index < 0)
        return std::nullopt;
    return entriesFromContact(m_contacts.at(index));
}

ContactBook::EditorResult ContactBook::acceptEditor(EditorMode mode, const ContactEntries& entries,
                                                    ContactId selected)
{
    if (!validateContact(entries, m_prompter))
        return EditorResult::InvalidEntries;
    // The limit counts the name as typed, spaces included, before an added name is trimmed.
    if (entries.name.size() > longestName) {
        m_prompter.information(QStringLiteral("Contact name can take only 25 characters "));
        return EditorResult::TooLong;
    }
    if (entries.phone.size() > longestNumber || entries.mobile.size() > longestNumber) {
        m_prompter.information(QStringLiteral("Contact number can take only 25 digits"));
        return EditorResult::TooLong;
    }
    if (mode == EditorMode::Add)
        return addContact(entries);
    return editContact(entries, selected);
}

ContactBook::EditorResult ContactBook::addContact(const ContactEntries& entries)
{
    const QString name = trimmedName(entries.name);
    // No id means the list took nothing and stays as it was.
    const std::optional<ContactId> id = m_contacts.add(contactFromEntries(entries, name));
    if (!id) {
        m_prompter.information(QStringLiteral("The contact list is full (1000 contacts). Delete a contact "
                                              "before adding a new one."));
        return EditorResult::ListFull;
    }
    if (m_view) {
        // The record just added is read back from the last index for its tool-tip.
        m_view->insertItem(*id, name, contactToolTip(m_contacts.at(m_contacts.count() - 1)));
        // Sorting puts the new item in its place by name.
        m_view->sortItems();
    }
    return EditorResult::Stored;
}

ContactBook::EditorResult ContactBook::editContact(const ContactEntries& entries, ContactId selected)
{
    // The selected contact may have been deleted since the editor opened.
    const int index = m_contacts.indexOfId(selected);
    if (index < 0) {
        m_prompter.information(contactGoneMessage());
        return EditorResult::ContactGone;
    }
    // An edited contact keeps the name exactly as typed.
    const ContactRecord contact = contactFromEntries(entries, entries.name);
    const std::optional<QString> tip = contactToolTip(contact);
    if (m_view) {
        // Same name: only the tip changes, and an absent tip leaves the old one in place.
        if (contact.name != m_contacts.at(index).name) {
            // A renamed contact's item moves to its new sorted place.
            m_view->removeItem(selected);
            m_view->insertItem(selected, contact.name, tip);
        } else if (tip) {
            m_view->setToolTip(selected, *tip);
        }
    }
    // The record is replaced only after the comparison above has read the old name.
    m_contacts.replace(index, contact);
    return EditorResult::Stored;
}
