#pragma once

#include "../SideWindowTesting.h"
#include "RecordingSideWindowHost.h"
#include "ScriptedPrompter.h"
#include "TempDataFolder.h"
#include "contacts/ContactBook.h"
#include "contacts/ContactFile.h"
#include "ui/contacts/CContact.h"

#include <QLineEdit>

inline ContactRecord contact(const QString& name, const QString& mobile, const QString& phone,
                             const QString& pager)
{
    ContactRecord r;
    r.name = name;
    r.mobile = mobile;
    r.phone = phone;
    r.pager = pager;
    r.addressKind = QStringLiteral("HA");
    return r;
}

// The contacts a user of the tests has: three that begin with "jo" in any case, one with only a
// pager, one with "&" in its name, and one with no number at all (possible only in a file).
inline ContactList sampleContacts()
{
    ContactList list;
    list.add(contact(QStringLiteral("John"), QStringLiteral("5550111"), {}, {}));
    list.add(contact(QStringLiteral("JOANNA"), {}, QStringLiteral("5550222"), {}));
    list.add(contact(QStringLiteral("jo"), {}, {}, QStringLiteral("5550333")));
    list.add(contact(QStringLiteral("Bjorn"), QStringLiteral("5550444"), QStringLiteral("5550445"), {}));
    list.add(contact(QStringLiteral("Tom & Jerry"), QStringLiteral("5550555"), {}, {}));
    list.add(contact(QStringLiteral("Nobody"), {}, {}, {}));
    return list;
}

// A contacts window set up from a contact file and shown, with any phone window behind it.
struct ContactsWindowRig
{
    TempDataFolder data;
    ScriptedPrompter prompter;
    ContactBook book{prompter};
    CContact window;
    QTreeWidget& tree = *window.findChild<QTreeWidget*>(QStringLiteral("contactTree"));
    QLineEdit& search = *window.findChild<QLineEdit*>(QStringLiteral("searchEdit"));

    explicit ContactsWindowRig(SideWindowHost& host, const ContactList& stored = sampleContacts())
        : window(book, host, prompter)
    {
        saveContacts(data.folder(), stored);
        window.setUp(data.folder());
        window.showWhereItWas();
    }

    QStringList labels() const
    {
        QStringList out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            out << tree.topLevelItem(i)->text(0);
        return out;
    }

    QTreeWidgetItem* item(const QString& label) const
    {
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            if (tree.topLevelItem(i)->text(0) == label)
                return tree.topLevelItem(i);
        }
        return nullptr;
    }

    QStringList storedNames() const
    {
        QStringList out;
        for (int i = 0; i < book.contacts().count(); ++i)
            out << book.contacts().at(i).name;
        return out;
    }

    QString selectedLabel() const
    {
        const QList<QTreeWidgetItem*> selected = tree.selectedItems();
        return selected.isEmpty() ? QString() : selected.first()->text(0);
    }

    void clickBackground() { QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(window.width() / 2, 20)); }
};
