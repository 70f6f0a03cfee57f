/*
 * Builds the missed-call handler; the lambda holds references, so the notifier and contact list
 * must outlive it.
 */
#include "app/MissedCallNotice.h"

#include "contacts/ContactList.h"
#include "notify/MissedCallNotifier.h"
#include "phone/LineRecord.h"

std::function<void(const LineRecord& line)> missedCallNotice(MissedCallNotifier& notifier,
                                                             const ContactList& contacts)
{
    return [&notifier, &contacts](const LineRecord& line) {
        const std::optional<QString> contact = contacts.nameForNumber(line.callerNumber);
        // A contact with an empty name counts as none, and the caller's given name is used.
        notifier.missed(line.callerNumber, contact && !contact->isEmpty() ? *contact : line.callerName);
    };
}
