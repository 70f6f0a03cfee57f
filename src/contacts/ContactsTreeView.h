#pragma once

#include "common/ViewLink.h"
#include "contacts/ContactList.h"

#include <QString>

#include <optional>

// The contacts tree as the contacts window shows it: one top-level item per listed contact, kept in
// label order, each standing for one contact (its id) and carrying its tool-tip text.
class ContactsTreeView : public LinkedView
{
public:
    // Deletes every item and every tool-tip text.
    virtual void clearItems() = 0;

    // Adds an item for contact `id` at its sorted place; without a text the item has no tool tip.
    virtual void insertItem(ContactId id, const QString& label, const std::optional<QString>& toolTip) = 0;

    // Deletes the item of contact `id`, if it is listed.
    virtual void removeItem(ContactId id) = 0;

    virtual void setToolTip(ContactId id, const QString& toolTip) = 0;

    // Puts the top-level items in label order.
    virtual void sortItems() = 0;
};
