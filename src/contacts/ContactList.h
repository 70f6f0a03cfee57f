#pragma once

#include "contacts/ContactRecord.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// Identifies one contact for as long as the program runs, whatever its place in the list: a tree
// item keeps it so that deleting, editing or calling acts on the contact the user picked, not on
// the first one that happens to share its name.
using ContactId = quint64;

// The address book: up to 1000 contacts, packed from index 0 in the order they were added. Names
// are not unique; a record with an empty name marks the end of the list and is never stored.
class ContactList
{
public:
    static constexpr int capacity = 1000;

    int count() const { return static_cast<int>(m_slots.size()); }
    bool isFull() const { return count() >= capacity; }

    const ContactRecord& at(int index) const { return m_slots.at(index).record; }
    ContactId idAt(int index) const { return m_slots.at(index).id; }

    // -1 when no contact has that id (it was deleted) or that name.
    int indexOfId(ContactId id) const;
    int indexOfName(const QString& name) const;

    // Stores the record in the first free slot. nullopt, and nothing stored, when the list is full
    // or the name is empty.
    std::optional<ContactId> add(ContactRecord record);

    // Replaces the record at `index`, keeping its id. A record with an empty name is refused.
    bool replace(int index, ContactRecord record);

    // Removes the record at `index`; later records move down by one.
    void removeAt(int index);

    void clear() { m_slots.clear(); }

    // The name shown for a number in the call log: the first contact, in list order, whose mobile
    // or phone (the mobile tried first) equals the number exactly. Pagers are never matched.
    std::optional<QString> nameForNumber(const QString& number) const;

private:
    struct Slot
    {
        ContactId id;
        ContactRecord record;
    };

    QList<Slot> m_slots;
    ContactId m_nextId = 1;
};
