#pragma once

#include "ActionQueue.h"
#include "CallTable.h"
#include "DtmfQueue.h"

#include <chrono>
#include <functional>
#include <string>

#include <linphone/core.h>

// What the phone asks of its calls: placing and answering one; hold, retrieve, transfer and hang-up
// (through the action queue, since a re-INVITE under way makes liblinphone refuse them); the local
// conference; DTMF digits (through the digit queue); and whether a call's media is encrypted. Run
// on the worker thread.
class CallActions
{
public:
    explicit CallActions(CallTable& calls) : m_calls(calls), m_digits(calls) {}

    // Calls `uri` from the core's default account: the new call's identifier, or -1 when the
    // address cannot be understood or liblinphone places no call.
    int call(LinphoneCore* core, const std::string& uri);
    // A 2xx code accepts the call; 300 to 699 declines it with that status, anything else with 603.
    void answer(LinphoneCore* core, int callId, int code);
    void hold(int callId);
    void retrieve(int callId);
    // A blind transfer of an answered call; a call in any other state is left as it is.
    void transfer(LinphoneCore* core, int callId, const std::string& destination);
    // A hang-up waits for a re-INVITE under way only briefly, unless the call is in a conference
    // (hanging up a call that is joining one can crash liblinphone): the far end may never answer.
    void hangUp(int callId);
    void askConference(int callId);
    void dialDtmf(int callId, const std::string& digits);
    // 1 when the call's media is encrypted, 0 when it is not (yet), -1 for no such call.
    int encryption(int callId);

    // One turn: the queued actions, digits and conference that can go now.
    void turn(LinphoneCore* core);
    // Something waits for a moment to go (the worker turns fast meanwhile).
    bool waiting() const;
    void clear();

    // A re-INVITE of the call is under way.
    static bool settling(LinphoneCall* call);

private:
    // Queues `action` for the call and runs what can run. The action's result does not matter:
    // once tried, it is done.
    void act(int callId, std::function<void(LinphoneCall*)> action);
    void queue(int callId, std::function<void(LinphoneCall*)> action,
               std::chrono::steady_clock::duration patience);
    void runActions();
    void joinConference(LinphoneCore* core);

    CallTable& m_calls;
    ActionQueue m_actions;
    DtmfQueue m_digits;
    bool m_conferencePending = false;
    std::chrono::steady_clock::time_point m_conferenceDeadline;
};
