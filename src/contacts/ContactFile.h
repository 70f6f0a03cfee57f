#pragma once

#include <QLatin1StringView>

class ContactList;
class DataFolder;

inline constexpr QLatin1StringView contactFileName("contact_Quarn.bin");

// Reads the contact file into `contacts` (emptied first): the count, then thirteen texts per
// contact. A missing, short or malformed file keeps what was read before the failure; a count
// beyond the list's capacity reads up to the capacity; a contact with an empty name ends the list.
// False only when the data folder cannot be created (the diagnostic line is printed then).
bool loadContacts(const DataFolder& folder, ContactList& contacts);

// Replaces the contact file with the count and the contacts in list order. False when the file
// could not be written; the user is not told.
bool saveContacts(const DataFolder& folder, const ContactList& contacts);
