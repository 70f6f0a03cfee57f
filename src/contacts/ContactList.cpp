/*
 * Keeps contacts in a QList of slots, each pairing a record with an id drawn from a counter that
 * only grows. Lookups are linear scans in list order, so the first match wins.
 */
#include "contacts/ContactList.h"

int ContactList::indexOfId(ContactId id) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_slots.at(i).id == id)
            return i;
    }
    return -1;
}

int ContactList::indexOfName(const QString& name) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_slots.at(i).record.name == name)
            return i;
    }
    return -1;
}

std::optional<ContactId> ContactList::add(ContactRecord record)
{
    if (isFull() || record.name.isEmpty())
        return std::nullopt;
    // Ids start at 1 and clear() does not reset the counter, so an id is not handed out again
    // after a delete or a reload, and an id of 0 matches no contact.
    const ContactId id = m_nextId++;
    m_slots.append(Slot{id, std::move(record)});
    return id;
}

bool ContactList::replace(int index, ContactRecord record)
{
    if (index < 0 || index >= count() || record.name.isEmpty())
        return false;
    m_slots[index].record = std::move(record);
    return true;
}

void ContactList::removeAt(int index)
{
    // An index out of range does nothing.
    if (index >= 0 && index < count())
        m_slots.removeAt(index);
}

std::optional<QString> ContactList::nameForNumber(const QString& number) const
{
    for (const Slot& slot : m_slots) {
        if (slot.record.mobile == number || slot.record.phone == number)
            return slot.record.name;
    }
    return std::nullopt;
}
