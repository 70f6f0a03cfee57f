#pragma once

#include "CallTable.h"
#include "EngineCallbackTable.h"

#include <belle-sip/belle-sip.h>

// A callee's redirect (3xx) is never followed. liblinphone would call the Contact of a 3xx by itself,
// whatever it names, at the subscriber's cost; here the call attempt ends and the phone hears the
// new target, for the user to call or not.
namespace Redirects {

// Looks at every response before liblinphone does (worker thread). A final 3xx to the INVITE of a
// call being set up reaches liblinphone as a refusal (480) and the phone hears its target.
void screen(belle_sip_response_t* response, CallTable& calls, const EngineCallbackTable& callbacks);

} // namespace Redirects
