#include "RegistrationStatus.h"

namespace RegistrationStatus {

int forOutcome(Outcome outcome, int sipCode, bool transportError, bool networkUp)
{
    switch (outcome) {
    case Outcome::Registered:
        return Ok;
    case Outcome::Failed:
        // Without a network every failure is the network's, whatever liblinphone made of it.
        if (!networkUp)
            return Unavailable;
        if (sipCode > 0)
            return sipCode;
        return transportError ? Unavailable : NoAnswer;
    case Outcome::Other:
        break;
    }
    return 0;
}

} // namespace RegistrationStatus
