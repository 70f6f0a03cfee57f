#pragma once

#include <QList>
#include <QString>

class ContactList;

// The contacts whose name begins with `text`, letter case ignored, in list order: their indexes,
// at most `maximumSearchResults` of them. An empty text matches every contact (and is not capped).
inline constexpr int maximumSearchResults = 10;
QList<int> searchContacts(const ContactList& contacts, const QString& text);
