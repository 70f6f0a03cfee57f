#pragma once

#include "notify/IncomingCallNotifier.h"

#include <functional>

class CallModel;
class ContactBook;

// The incoming-call notifier's view of the phone. Offered calls land on the call model's active
// line, which the call and end operations work on: a notice's Answer, Decline and Hang Up act only
// while their call is still that line's. The caller's name is the contact's when one has the number.
// The window's side comes in as `windowAway` (not the active window) and `bringForward`.
IncomingCallNotifier::Phone incomingCallPhone(CallModel& model, const ContactBook& contacts,
                                              std::function<bool()> windowAway,
                                              std::function<void()> bringForward);
