// The contact file on any bytes: at most 1000 contacts, none without a name, and a list saved back
// loads the same and saves to the same bytes.
#include "FuzzSupport.h"
#include "contacts/ContactFile.h"
#include "contacts/ContactList.h"

namespace {

bool sameContacts(const ContactList& a, const ContactList& b)
{
    if (a.count() != b.count())
        return false;
    for (int n = 0; n < a.count(); ++n) {
        if (!(a.at(n) == b.at(n)))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::store(contactFileName, Fuzz::bytes(data, size));
    ContactList contacts;
    Fuzz::require(loadContacts(Fuzz::dataFolder(), contacts), "the contact file loads");
    Fuzz::require(contacts.count() <= ContactList::capacity, "no more contacts than the list holds");
    for (int n = 0; n < contacts.count(); ++n)
        Fuzz::require(!contacts.at(n).name.isEmpty(), "every contact has a name");

    Fuzz::require(saveContacts(Fuzz::dataFolder(), contacts), "the contacts are saved back");
    const QByteArray saved = Fuzz::stored(contactFileName);
    ContactList again;
    Fuzz::require(loadContacts(Fuzz::dataFolder(), again), "the saved file loads");
    Fuzz::require(sameContacts(contacts, again), "contacts saved back load the same");
    Fuzz::require(saveContacts(Fuzz::dataFolder(), again), "the contacts are saved again");
    Fuzz::require(Fuzz::stored(contactFileName) == saved, "the same contacts save to the same bytes");
    return 0;
}
