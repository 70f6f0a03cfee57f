/*
 * Maps liblinphone call states onto the phone's numbered states and keeps, per call, the highest
 * state told so far.
 */
#include "CallStateRule.h"

#include "engine/QuarnEngine.h"

int CallStateRule::phoneState(LinphoneCallState state)
{
    switch (state) {
    case LinphoneCallStateOutgoingInit:
        return QUARN_CALL_CALLING;
    case LinphoneCallStateIncomingReceived:
        return QUARN_CALL_INCOMING;
    case LinphoneCallStateOutgoingRinging:
    case LinphoneCallStateOutgoingEarlyMedia:
        return QUARN_CALL_RINGING;
    case LinphoneCallStateConnected:
        return QUARN_CALL_ANSWERED;
    case LinphoneCallStateStreamsRunning:
        return QUARN_CALL_CONNECTED;
    case LinphoneCallStateEnd:
    case LinphoneCallStateError:
    case LinphoneCallStateReleased:
        return QUARN_CALL_ENDED;
    default:
        return 0;
    }
}

bool CallStateRule::advance(int state)
{
    // Equal or lower values are refused, so a repeated state or a step back to an earlier one is
    // never told twice.
    if (state <= m_told)
        return false;
    m_told = state;
    return true;
}

void CallStateRule::markTold(int state)
{
    if (state > m_told)
        m_told = state;
}
