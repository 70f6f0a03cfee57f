#pragma once

#include <linphone/core.h>

// Why a call that is ending did not end by a hang-up, for the phone's words: the SIP status of the
// far end's final refusal of an outgoing call, QUARN_CALL_END_MEDIA_LOST when liblinphone ended the
// call because no media came (the core's nortp timeout), or 0 for an ordinary end. `state` is the
// state that ends the call (Error for a refusal, End for a hang-up or lost media).
int callEndReason(LinphoneCall* call, LinphoneCallState state);
