#pragma once

#include "engine/EngineEvent.h"
#include "phone/LineRecord.h"
#include "phone/LinkNumber.h"

#include <QString>

class CallOperations;
class LineButtons;
class LineSelection;
class MidCallFeatures;
class PhoneContext;

// Moves the lines on the engine's call events: the call states 1 to 6 and offered calls. It runs on
// the window thread, one event at a time, as the engine event queue delivers them.
class EngineEventHandler : public EngineEventSink
{
public:
    EngineEventHandler(PhoneContext& context, LineButtons& buttons, LineSelection& selection,
                       CallOperations& calls, MidCallFeatures& features)
        : m_context(context), m_buttons(buttons), m_selection(selection), m_calls(calls), m_features(features)
    {
    }

    void handleEngineEvent(const EngineEvent& event) override;

    void onCallState(int callId, int state);
    void onCallIncoming(int callId, const QString& remoteAddress);
    // A far end asks that its call be transferred to `target`: a question for the user.
    void onTransferRequest(int callId, const QString& target);
    // The callee redirected the call attempt to `target`: offered in the number display once it ended.
    void onCallRedirected(int callId, const QString& target);
    // The engine told why a call is ending; its end (state 6) follows.
    void onCallEndReason(int callId, int reason);
    // The display name of the caller whose offered call follows.
    void onCallerName(int callId, const QString& displayName);

    // The user part of a caller's address: "sip:123@10.0.0.1" and "<sip:123@10.0.0.1>" give "123".
    static QString callerUserPart(const QString& remoteAddress);

private:
    void callCreated(int callId);
    bool takeBackgroundTransferLeg(int callId);
    void callOffered(int callId);
    void markProgress(int callId, bool LineRecord::*flag, const QString& text);
    void callRinging(int callId);
    void callAnswering(int callId);
    void callConnected(int callId);
    void callEnded(int callId);
    // False when the reduced path was taken and nothing more may run.
    bool cleanUpActiveLine();
    void finishReduced();
    void endBackgroundCall(int line);
    bool endBackgroundTransfer(int callId);
    void resetEndedLine(int line);
    void leaveConference(int line);
    void dropFromConferenceText(int line);
    void commonTail();
    // True when the line's leg was one the user agreed to.
    bool legTakesOver(LineRecord& line);
    void offerRedirect(const QString& target);
    LinkNumber farEndNumber(const QString& target) const;

    PhoneContext& m_context;
    LineButtons& m_buttons;
    LineSelection& m_selection;
    CallOperations& m_calls;
    MidCallFeatures& m_features;
    // The redirect of the selected line's call attempt, offered when that attempt has ended.
    int m_redirectedCall = -1;
    QString m_redirectTarget;
    // The display name told for the offered call that follows, as shown.
    int m_namedCall = -1;
    QString m_callerName;
};
