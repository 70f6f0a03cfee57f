/*
 * Builds the notifier's Phone from lambdas over the call model and the contact book. Both are
 * captured by reference, so each must outlive the returned value.
 */
#include "app/IncomingCallPhone.h"

#include "contacts/ContactBook.h"
#include "phone/CallModel.h"

IncomingCallNotifier::Phone incomingCallPhone(CallModel& model, const ContactBook& contacts,
                                              std::function<bool()> windowAway,
                                              std::function<void()> bringForward)
{
    // The call id is compared with the active line each time an action fires. A notice whose call
    // has since been replaced on that line does nothing.
    const auto isActive = [&model](int callId) { return model.state().active().callId == callId; };
    return {
        .offeredCall =
            [&model] {
                const LineRecord& line = model.state().active();
                // When the active line is not offering a call, a default Offer is returned.
                return line.offered()
                           ? IncomingCallNotifier::Offer{line.callId, line.callerNumber, line.callerName}
                           : IncomingCallNotifier::Offer{};
            },
        .windowAway = std::move(windowAway),
        .contactName =
            [&contacts](const QString& number) { return contacts.contacts().nameForNumber(number); },
        .answer =
            [&model, isActive](int callId) {
                if (isActive(callId))
                    model.calls().call();
            },
        .decline =
            [&model, isActive](int callId) {
                // Like answer, this acts on whatever the active line is, so it is guarded by the
                // same id check.
                if (isActive(callId))
                    model.calls().end();
            },
        .connected =
            [&model, isActive](int callId) { return isActive(callId) && model.state().active().connected(); },
        .bringForward = std::move(bringForward),
    };
}
