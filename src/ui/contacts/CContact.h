#pragma once

#include "contacts/ContactsTreeView.h"
#include "ui/sidewindows/SideWindow.h"

#include <QIcon>

class CContactProperties;
class ContactBook;
class DataFolder;
class Prompter;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;
class SideWindowHost;
class TreeToolTip;

// The contacts window: the contacts sorted by name, a search box that filters them as the user
// types, and a menu to add, edit, delete and call a contact (through the phone window).
class CContact : public SideWindow, public ContactsTreeView
{
    Q_OBJECT

public:
    CContact(ContactBook& book, SideWindowHost& host, Prompter& prompter, QWidget* parent = nullptr);

    // The window's set-up: loads the contact file and lists the contacts that have a number.
    // False when the data folder cannot be created; the list then starts empty.
    bool setUp(const DataFolder& folder);

    CContactProperties& editor() { return *m_editor; }

    // True while the "Multiple calls are not allowed" box is open.
    bool multipleCallsBoxOpen() const { return m_multipleCallsBoxOpen; }

    // The menu commands: "Add New Contact...", "Call", "Edit...", "Delete".
    void addContact();
    void callSelected();
    void editSelected();
    void deleteSelected();

    void clearItems() override;
    void insertItem(ContactId id, const QString& label, const std::optional<QString>& toolTip) override;
    void removeItem(ContactId id) override;
    void setToolTip(ContactId id, const QString& toolTip) override;
    void sortItems() override;

protected:
    void deleteKey() override { deleteSelected(); }

private:
    QTreeWidgetItem* itemFor(ContactId id) const;
    void openMenu();

    ContactBook& m_book;
    SideWindowHost& m_host;
    Prompter& m_prompter;
    QLineEdit* m_search;
    QTreeWidget* m_tree;
    TreeToolTip* m_toolTip;
    QMenu* m_menu;
    CContactProperties* m_editor;
    QIcon m_icon;
    bool m_multipleCallsBoxOpen = false;
};
