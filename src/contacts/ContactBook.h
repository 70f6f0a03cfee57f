#pragma once

#include "common/ViewLink.h"
#include "contacts/ContactList.h"
#include "contacts/ContactValidation.h"
#include "contacts/ContactsTreeView.h"

#include <QString>

#include <optional>

class DataFolder;
class Prompter;

// Shown when the editor's OK finds that the contact it was editing no longer exists.
QString contactGoneMessage();

// The contacts window's model: the contact list and everything its commands, its search box and
// its editor do to the list and to the tree. The window passes the id of the selected item.
class ContactBook
{
public:
    enum class EditorMode
    {
        Add,
        Edit
    }; // 'N' and 'E'

    enum class EditorResult
    {
        Stored,         // the dialog closes with OK
        InvalidEntries, // a rule failed: the name box gets the focus
        TooLong,        // name or number too long
        ListFull,       // no free slot for a new contact
        ContactGone     // the contact being edited no longer exists
    };

    explicit ContactBook(Prompter& prompter);

    ContactList& contacts() { return m_contacts; }
    const ContactList& contacts() const { return m_contacts; }

    // The view is forgotten when it is destroyed first.
    void setView(ContactsTreeView* view) { m_view.set(view); }

    // The window's set-up: loads the contact file and lists every contact that has a mobile, phone
    // or pager. False, with nothing listed, when the data folder cannot be created.
    bool setUp(const DataFolder& folder);

    // Lists the contacts as at set-up (the list must be empty).
    void populateView();

    // Refills the tree for the search box's text.
    void applySearch(const QString& text);

    // "Delete": asks the user, then removes the contact from the list and its item from the tree.
    // True when it was removed.
    bool deleteContact(ContactId id);

    // "Call": the number to dial for the contact (its mobile, else phone, else pager), nullopt when
    // it has none or no longer exists.
    std::optional<QString> numberToCall(ContactId id) const;

    // What the editor shows when it opens on a contact; nullopt when the contact no longer exists.
    std::optional<ContactEntries> entriesFor(ContactId id) const;

    // The editor's OK. In Edit mode `selected` is the contact the editor was opened on.
    EditorResult acceptEditor(EditorMode mode, const ContactEntries& entries, ContactId selected = 0);

private:
    EditorResult addContact(const ContactEntries& entries);
    EditorResult editContact(const ContactEntries& entries, ContactId selected);

    Prompter& m_prompter;
    ViewLink<ContactsTreeView> m_view;
    ContactList m_contacts;
};
