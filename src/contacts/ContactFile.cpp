/*
 * Reads and writes the contact list as one stored file: a 32-bit count followed by each contact's
 * thirteen texts in the order ContactRecord::fields gives them, so a save writes exactly what a
 * load reads back.
 */
#include "contacts/ContactFile.h"

#include "contacts/ContactList.h"
#include "storage/StoredFile.h"

bool loadContacts(const DataFolder& folder, ContactList& contacts)
{
    // The list is emptied before the folder check, so a false return leaves no contacts.
    contacts.clear();
    if (!folder.ensure())
        return false;
    StoredFile::read(folder, contactFileName, [&](RecordReader& reader) {
        const std::optional<qint32> count = reader.readInt();
        if (!count)
            return;
        // The count is clamped to the list's range: a negative count reads nothing, and a count of
        // 1500 reads 1000.
        const int wanted = qBound(0, *count, ContactList::capacity);
        for (int i = 0; i < wanted; ++i) {
            ContactRecord record;
            for (QString* field : record.fields()) {
                std::optional<QString> text = reader.readString();
                if (!text)
                    break;
                *field = std::move(*text);
            }
            // A contact cut short by the end of the file keeps the fields read so far.
            if (record.name.isEmpty() || !contacts.add(std::move(record)) || reader.failed())
                return;
        }
    });
    return true;
}

bool saveContacts(const DataFolder& folder, const ContactList& contacts)
{
    return StoredFile::write(folder, contactFileName, [&](RecordWriter& writer) {
        // The list never holds an empty name, so no saved contact ends the list early on the next
        // load.
        writer.writeInt(contacts.count());
        for (int i = 0; i < contacts.count(); ++i) {
            for (const QString* field : contacts.at(i).fields())
                writer.writeString(*field);
        }
    });
}
