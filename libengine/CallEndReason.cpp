#include "CallEndReason.h"

#include "engine/QuarnEngine.h"

#include <cstring>

int callEndReason(LinphoneCall* call, LinphoneCallState state)
{
    const LinphoneErrorInfo* error = linphone_call_get_error_info(call);
    if (!error)
        return 0;
    // liblinphone's own words when it ends a call whose far end sent nothing for too long.
    const char* phrase = linphone_error_info_get_phrase(error);
    if (linphone_error_info_get_reason(error) == LinphoneReasonIOError && phrase &&
        std::strcmp(phrase, "Media lost") == 0)
        return QUARN_CALL_END_MEDIA_LOST;
    // The phone's own refusals of an incoming call are no news to it.
    if (state != LinphoneCallStateError || linphone_call_get_dir(call) != LinphoneCallOutgoing)
        return 0;
    const int status = linphone_error_info_get_protocol_code(error);
    return status >= 400 && status <= 699 ? status : 0;
}
