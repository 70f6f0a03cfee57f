#pragma once

#include <functional>

class ContactList;
class MissedCallNotifier;
struct LineRecord;

// The call log's handler for a call that rang unanswered: a missed-call notice with the caller's
// number and, for a name, that of the contact who has the number, or else the one the caller gave.
std::function<void(const LineRecord& line)> missedCallNotice(MissedCallNotifier& notifier,
                                                             const ContactList& contacts);
