#pragma once

#include "contacts/ContactsTreeView.h"

#include <QList>
#include <QStringList>

#include <algorithm>

// The contacts tree in memory: items in label order, each with the contact it stands for.
class FakeContactsTree : public ContactsTreeView
{
public:
    struct Item
    {
        ContactId id;
        QString label;
        std::optional<QString> toolTip;
    };

    QList<Item> items;

    void clearItems() override { items.clear(); }

    void insertItem(ContactId id, const QString& label, const std::optional<QString>& toolTip) override
    {
        // upper_bound puts a new item after every item with an equal label, so twins keep
        // insertion order; inserting a second "Ann" into [Ann, Bob] gives [Ann, Ann(new), Bob].
        auto at = std::upper_bound(items.begin(), items.end(), label,
                                   [](const QString& l, const Item& item) { return l < item.label; });
        items.insert(at, Item{id, label, toolTip});
    }

    void removeItem(ContactId id) override
    {
        // Every item with the id is removed; an unknown id leaves the list unchanged.
        items.removeIf([id](const Item& item) { return item.id == id; });
    }

    void setToolTip(ContactId id, const QString& toolTip) override
    {
        for (Item& item : items) {
            if (item.id == id)
                item.toolTip = toolTip;
        }
    }

    void sortItems() override
    {
        std::stable_sort(items.begin(), items.end(),
                         [](const Item& a, const Item& b) { return a.label < b.label; });
    }

    QStringList labels() const
    {
        QStringList out;
        for (const Item& item : items)
            out << item.label;
        return out;
    }

    // Returns the first item with exactly this label, or null when none matches; the pointer is
    // only good until items is changed.
    const Item* find(const QString& label) const
    {
        for (const Item& item : items) {
            if (item.label == label)
                return &item;
        }
        return nullptr;
    }
};
