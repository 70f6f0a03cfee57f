/*
 * Scans the list once and collects the indexes of contacts whose names match.
 */
#include "contacts/ContactSearch.h"

#include "contacts/ContactList.h"

QList<int> searchContacts(const ContactList& contacts, const QString& text)
{
    QList<int> found;
    for (int i = 0; i < contacts.count(); ++i) {
        if (text.isEmpty()) {
            found.append(i);
            continue;
        }
        // This is checked before contact i is tested, so once ten are found the scan stops without
        // looking further.
        if (found.size() == maximumSearchResults)
            break;
        if (contacts.at(i).name.startsWith(text, Qt::CaseInsensitive))
            found.append(i);
    }
    return found;
}
