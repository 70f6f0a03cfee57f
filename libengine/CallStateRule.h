#pragma once

#include <linphone/enums/call-enums.h>

// What the phone hears of one call's liblinphone states: each of its states at most once and only
// in rising order, so media restarting after a resume or a conference does not announce the call
// again, and early media after ringing does not repeat "ringing".
class CallStateRule
{
public:
    // The phone's state for a liblinphone state, or 0 when the phone hears nothing of it. The
    // incoming state (2) is the phone's own step after its incoming-call callback.
    static int phoneState(LinphoneCallState state);

    // Whether `state` is news for the phone; if so it becomes the highest state told.
    bool advance(int state);
    // The phone learnt of the call through another callback (an offered call).
    void markTold(int state);
    int highestTold() const { return m_told; }

private:
    int m_told = 0;
};
