#include "phone/EngineEventHandler.h"

#include "engine/EngineApi.h"
#include "phone/CallOperations.h"
#include "phone/CallerName.h"
#include "phone/LineButtons.h"
#include "phone/LineTransitions.h"
#include "phone/LinkNumber.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneSounds.h"
#include "phone/PhoneView.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

void EngineEventHandler::handleEngineEvent(const EngineEvent& event)
{
    switch (event.kind) {
    case EngineEvent::Kind::CallState:
        onCallState(event.callId, event.state);
        break;
    case EngineEvent::Kind::CallIncoming:
        onCallIncoming(event.callId, event.callerUri);
        break;
    case EngineEvent::Kind::TransferRequest:
        onTransferRequest(event.callId, event.callerUri);
        break;
    case EngineEvent::Kind::CallRedirected:
        onCallRedirected(event.callId, event.callerUri);
        break;
    case EngineEvent::Kind::CallEndReason:
        onCallEndReason(event.callId, event.reason);
        break;
    case EngineEvent::Kind::CallerName:
        onCallerName(event.callId, event.callerUri);
        break;
    }
}

void EngineEventHandler::onCallEndReason(int callId, int reason)
{
    for (LineRecord& line : m_context.state.lineTable)
        if (line.callId == callId)
            line.endReason = reason;
}

void EngineEventHandler::onCallerName(int callId, const QString& displayName)
{
    m_namedCall = callId;
    m_callerName = shownCallerName(displayName);
}

void EngineEventHandler::onCallState(int callId, int state)
{
    if (state < QUARN_CALL_CALLING || state > QUARN_CALL_ENDED)
        return;
    // Whatever goes wrong while a call event is handled (logging the call included), the user is
    // told and the event is dropped; the window keeps running.
    try {
        m_context.pull();
        callState(callId, static_cast<QuarnCallState>(state));
    } catch (...) {
        m_context.showBox(QStringLiteral("Error occured above updaterecentcall"));
    }
}

void EngineEventHandler::callState(int callId, QuarnCallState event)
{
    // A service that asked for encrypted calls gets none in clear: such a call is ended before the
    // line takes it as connected (an engine that cannot tell counts as clear).
    bool encrypted = false;
    if (event == QUARN_CALL_CONNECTED) {
        encrypted = m_context.services.engine.callEncrypted(callId);
        if (m_context.session.encryptionAsked && !encrypted) {
            m_context.services.engine.releaseCall(callId);
            m_context.push();
            return;
        }
    }
    const CallRoute route = routeCall(m_context.state, m_context.services.engine, callId, event);
    if (event == QUARN_CALL_ENDED) {
        callEnded(route, callId); // pushes itself where it should
        return;
    }
    if (route.leg()) {
        m_legs.legState(route, callId, event, encrypted);
        // Once connected, the leg of a line the user has left is that line's call and connects as one.
        if (route.role == CallRole::BackgroundLeg && event == QUARN_CALL_CONNECTED)
            lineCallState({CallRole::BackgroundCall, route.line}, callId, event, encrypted);
    } else if (route.role != CallRole::None) {
        lineCallState(route, callId, event, encrypted);
    } else if (event == QUARN_CALL_CONNECTED) {
        m_context.stopRingTimer();
    }
    if (event == QUARN_CALL_INCOMING)
        m_context.startRingTimer(); // an offer no line could take flashes too
    m_context.push();
}

void EngineEventHandler::lineCallState(const CallRoute& route, int callId, QuarnCallState event,
                                       bool encrypted)
{
    const LineTransition* row = lineTransition(m_context.state.lineTable[route.line].phase, event);
    if (!row) {
        qCDebug(lcEngine).noquote() << QStringLiteral("line %1, call %2: state %3 left alone in %4")
                                           .arg(route.line + 1)
                                           .arg(callId)
                                           .arg(int(event))
                                           .arg(toString(m_context.state.lineTable[route.line].phase));
        return;
    }
    switch (row->effect) {
    case LineEffect::Dialing:
        dialing(route, *row);
        break;
    case LineEffect::Offer:
        offer(route, *row);
        break;
    case LineEffect::Progress:
        progress(route, *row);
        break;
    case LineEffect::Connect:
        if (route.selected()) {
            connectSelected(*row, encrypted);
        } else {
            connectBackground(route.line, *row, encrypted);
            m_context.stopRingTimer();
        }
        break;
    case LineEffect::End:
        break; // callEnded
    }
}

void EngineEventHandler::dialing(const CallRoute& route, const LineTransition& row)
{
    LineRecord& line = m_context.state.lineTable[route.line];
    enterPhase(line, route.line, row);
    if (route.selected()) {
        m_context.setStatus(line.statusText());
        m_context.view().setButtonEnabled(PhoneButton::End, true);
    }
}

void EngineEventHandler::offer(const CallRoute& route, const LineTransition& row)
{
    LineRecord& line = m_context.state.lineTable[route.line];
    enterPhase(line, route.line, row);
    if (route.selected()) {
        m_context.setStatus(line.statusText());
        m_context.services.sounds.playLooped(QStringLiteral("ring.wav"));
    } else {
        m_buttons.showLineButton(route.line);
    }
}

// States 3 and 4 only mark how far the call has come, on whichever line owns it.
void EngineEventHandler::progress(const CallRoute& route, const LineTransition& row)
{
    LineRecord& line = m_context.state.lineTable[route.line];
    enterPhase(line, route.line, row);
    if (route.selected())
        m_context.setStatus(line.statusText());
}

void EngineEventHandler::connectSelected(const LineTransition& row, bool encrypted)
{
    CallState& state = m_context.state;
    LineRecord& line = state.active();
    if (line.dialing())
        line.direction = 'C';
    else if (line.incoming())
        line.direction = 'I';
    enterPhase(line, state.activeLine, row);
    line.encrypted = encrypted;
    state.balanceRefreshDue = true;
    m_context.setStatus(line.statusText());
    m_context.startDurationTimer(state.activeLine);
    m_context.services.sounds.stop();
    m_context.stopRingTimer();
}

void EngineEventHandler::connectBackground(int lineIndex, const LineTransition& row, bool encrypted)
{
    LineRecord& line = m_context.state.lineTable[lineIndex];
    if (line.dialing())
        line.direction = 'C';
    else if (line.incoming())
        line.direction = 'I';
    if (line.dialing() || line.onHold) {
        // A call placed from a line the user has since left, or the transfer leg that took a held
        // line over, waits on hold.
        m_context.services.engine.holdCall(line.callId);
        line.onHold = true;
        m_buttons.showLineButton(lineIndex);
    }
    enterPhase(line, lineIndex, row);
    line.encrypted = encrypted;
    m_context.startDurationTimer(lineIndex);
}

void EngineEventHandler::callEnded(const CallRoute& route, int callId)
{
    if (route.leg() ||
        (route.role != CallRole::None && m_context.state.lineTable[route.line].transferCallId != -1)) {
        m_legs.legState(route, callId, QUARN_CALL_ENDED, false);
        m_context.push();
        return;
    }
    const bool redirected = m_redirectedCall == callId;
    const QString redirectTarget = m_redirectTarget;
    if (redirected) {
        m_redirectedCall = -1;
        m_redirectTarget.clear();
        // The engine ends a redirected attempt with a refusal of its own: no failed call to tell.
        m_context.active().endReason = 0;
    }
    if (route.role == CallRole::SelectedCall) {
        if (!m_end.endSelected())
            return;
    } else if (route.role == CallRole::BackgroundCall) {
        m_end.endBackground(route.line);
    }
    m_end.afterEnd();
    if (redirected)
        offerRedirect(redirectTarget);
}

QString EngineEventHandler::callerUserPart(const QString& remoteAddress)
{
    const qsizetype colon = remoteAddress.indexOf(QLatin1Char(':'));
    QString user = colon < 0 ? remoteAddress : remoteAddress.mid(colon + 1);
    // Everything from the first "@" on is the host part; an address without one has no user part.
    const qsizetype at = remoteAddress.indexOf(QLatin1Char('@'));
    const QString tail = at < 0 ? remoteAddress : remoteAddress.mid(at);
    if (!tail.isEmpty())
        user.remove(tail);
    return user;
}

void EngineEventHandler::onCallIncoming(int callId, const QString& remoteAddress)
{
    CallState& state = m_context.state;
    const PhoneServices& services = m_context.services;
    const LineRecord& line = state.active();
    const QString callerName = m_namedCall == callId ? m_callerName : QString();
    m_namedCall = -1;
    m_callerName.clear();
    if (line.incoming() || line.dialing() || line.connected()) {
        // The selected line is busy: the new call is refused without a sign.
        services.engine.releaseCall(callId);
        return;
    }
    m_context.pull();
    m_context.push();
    state.active().callerNumber = callerUserPart(remoteAddress);
    m_context.view().setLabelText(PhoneLabel::Number, state.active().callerNumber);
    state.active().callerName = callerName;
    m_context.view().setLabelText(PhoneLabel::PhoneName, callerName);

    onCallState(callId, QUARN_CALL_INCOMING);

    if (state.doNotDisturb)
        services.engine.releaseCall(callId);
    else if (state.autoAnswer)
        m_calls.call();
    else
        m_context.view().setButtonEnabled(PhoneButton::End, true);
}

void EngineEventHandler::onCallRedirected(int callId, const QString& target)
{
    const LineRecord& line = m_context.active();
    if (line.callId != callId || !line.dialing())
        return;
    m_redirectedCall = callId;
    m_redirectTarget = target;
}

// A redirect is never followed: its target waits in the number display for the user's Call, checked
// like a number from a link.
void EngineEventHandler::offerRedirect(const QString& target)
{
    if (m_context.active().busy() || m_context.services.modalGuard.isSet())
        return;
    const LinkNumber number = farEndNumber(target, m_context.session.homeRegion);
    if (!number.accepted())
        return;
    if (number.cost != NumberCost::Ordinary &&
        !m_context.confirmBox(
            QStringLiteral("The call was redirected to %1, %2, which may cost more than a usual "
                           "call.\nPut it in the number display?")
                .arg(number.number, costDescription(number.cost)),
            QStringLiteral("Check the Number")))
        return;
    m_context.view().setLabelText(PhoneLabel::Number, number.number);
    m_context.state.dialString = number.number;
    m_context.setStatus(QStringLiteral("Call redirected to another number: press Call to dial"));
    m_context.push();
}
