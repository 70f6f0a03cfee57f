#pragma once

#include "engine/EngineEvent.h"
#include "engine/QuarnEngine.h"
#include "phone/CallEnd.h"
#include "phone/CallRoute.h"
#include "phone/TransferLegs.h"

#include <QString>

class CallOperations;
class LineButtons;
class LineSelection;
class MidCallFeatures;
class PhoneContext;
struct LineTransition;

// Moves the lines on the engine's call events: the call states (QUARN_CALL_*) and offered calls. It
// runs on the window thread, one event at a time, as the engine event queue delivers them. Each call
// state is routed once (CallRoute.h); a line's own call then moves through the line table
// (LineTransitions.h), a transfer leg through TransferLegs.
class EngineEventHandler : public EngineEventSink
{
public:
    EngineEventHandler(PhoneContext& context, LineButtons& buttons, LineSelection& selection,
                       CallOperations& calls, MidCallFeatures& features)
        : m_context(context), m_buttons(buttons), m_calls(calls), m_legs(context, features),
          m_end(context, buttons, selection, features)
    {
    }

    void handleEngineEvent(const EngineEvent& event) override;

    void onCallState(int callId, int state);
    void onCallIncoming(int callId, const QString& remoteAddress);
    // A far end asks that its call be transferred to `target`: a question for the user.
    void onTransferRequest(int callId, const QString& target) { m_legs.onTransferRequest(callId, target); }
    // The callee redirected the call attempt to `target`: offered in the number display once it ended.
    void onCallRedirected(int callId, const QString& target);
    // The engine told why a call is ending; its end (state 6) follows.
    void onCallEndReason(int callId, int reason);
    // The display name of the caller whose offered call follows.
    void onCallerName(int callId, const QString& displayName);

    // The user part of a caller's address: "sip:123@10.0.0.1" and "<sip:123@10.0.0.1>" give "123".
    static QString callerUserPart(const QString& remoteAddress);

private:
    void callState(int callId, QuarnCallState event);
    // The line's own call moves through the line table.
    void lineCallState(const CallRoute& route, int callId, QuarnCallState event, bool encrypted);
    void dialing(const CallRoute& route, const LineTransition& row);
    void offer(const CallRoute& route, const LineTransition& row);
    void progress(const CallRoute& route, const LineTransition& row);
    void connectSelected(const LineTransition& row, bool encrypted);
    // A call on a line the user has left connected: its own, or the transfer leg that took it over.
    void connectBackground(int line, const LineTransition& row, bool encrypted);
    void callEnded(const CallRoute& route, int callId);
    void offerRedirect(const QString& target);

    PhoneContext& m_context;
    LineButtons& m_buttons;
    CallOperations& m_calls;
    TransferLegs m_legs;
    CallEnd m_end;
    // The redirect of the selected line's call attempt, offered when that attempt has ended.
    int m_redirectedCall = -1;
    QString m_redirectTarget;
    // The display name told for the offered call that follows, as shown.
    int m_namedCall = -1;
    QString m_callerName;
};
