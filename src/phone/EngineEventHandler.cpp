#include "phone/EngineEventHandler.h"

#include "engine/EngineApi.h"
#include "common/Sleeper.h"
#include "phone/CallEndText.h"
#include "phone/CallerName.h"
#include "phone/CallOperations.h"
#include "phone/CallServices.h"
#include "phone/LineButtons.h"
#include "phone/LineSelection.h"
#include "phone/LinkNumber.h"
#include "phone/ModalGuard.h"
#include "phone/MidCallFeatures.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneSounds.h"
#include "phone/PhoneTimers.h"
#include "phone/PhoneView.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
// How long "Disconnected..." stays before the ready text.
constexpr int kDisconnectedPauseMs = 300;
// How long the words for a failed call stay; the window goes on meanwhile.
constexpr int kEndReasonShownMs = 2000;

enum CallStateValue { Created = 1, Offered = 2, Ringing = 3, Answering = 4, Connected = 5, Ended = 6 };
} // namespace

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
    if (state < Created || state > Ended)
        return;
    // Whatever goes wrong while a call event is handled (logging the call included), the user is
    // told and the event is dropped; the window keeps running.
    try {
        m_context.pull();
        switch (state) {
        case Created:
            callCreated(callId);
            break;
        case Offered:
            callOffered(callId);
            break;
        case Ringing:
            callRinging(callId);
            break;
        case Answering:
            callAnswering(callId);
            break;
        case Connected:
            callConnected(callId);
            break;
        case Ended:
            callEnded(callId); // pushes itself where it should
            return;
        }
        m_context.push();
    } catch (...) {
        m_context.showBox(QStringLiteral("Error occured above updaterecentcall"));
    }
}

void EngineEventHandler::callCreated(int callId)
{
    if (takeBackgroundTransferLeg(callId))
        return;
    LineRecord& line = m_context.active();
    if (line.inUse && line.callId != callId) {
        // A second call on a busy line is the transfer leg the engine made for it.
        line.transferCallId = callId;
        line.captionText = QStringLiteral("Transfering...");
        m_context.setCaption(line.captionText);
    }
    if (!line.inUse)
        line.callId = callId;
    if (line.callId == callId) {
        line.dialing = true;
        line.inUse = true;
        line.statusText = QStringLiteral("Calling...");
        m_context.setStatus(line.statusText);
        m_context.services.view.setButtonEnabled(PhoneButton::End, true);
    }
}

// A leg the engine placed because the far end of a call on a line the user has left transferred
// that call: the leg is that line's. Taken for the selected line's, its answer would hang up the
// selected line's call, which has nothing to do with it.
bool EngineEventHandler::takeBackgroundTransferLeg(int callId)
{
    CallState& state = m_context.state;
    if (state.lineOwning(callId) >= 0)
        return false;
    const int transferred = m_context.services.engine.transferredCallOf(callId);
    const int owner = transferred > 0 ? state.lineOwning(transferred) : -1;
    if (owner < 0 || owner == state.activeLine)
        return false;
    LineRecord& line = state.lineTable[owner];
    line.transferCallId = callId;
    line.captionText = QStringLiteral("Transfering...");
    return true;
}

void EngineEventHandler::callOffered(int callId)
{
    CallState& state = m_context.state;
    // The offered call goes to the selected line when it is free, so that what the window shows
    // (caller number, ring, answer) is about this call; otherwise to the first free line.
    int target = state.active().inUse ? -1 : state.activeLine;
    for (int n = 0; target < 0 && n < kLineCount; ++n) {
        if (!state.lineTable[n].inUse)
            target = n;
    }
    if (target >= 0)
        state.lineTable[target].callId = callId;

    LineRecord& line = state.active();
    const QString offered = QStringLiteral("Incoming...");
    if (line.callId == callId) {
        line.incoming = true;
        line.inUse = true;
        line.statusText = offered;
        m_context.setStatus(offered);
        m_context.services.sounds.playLooped(QStringLiteral("ring.wav"));
    } else if (const int owner = state.lineOwning(callId); owner >= 0) {
        LineRecord& other = state.lineTable[owner];
        other.incoming = true;
        other.inUse = true;
        other.statusText = offered;
        m_buttons.showLineButton(owner);
    }
    m_context.startRingTimer();
}

// States 3 and 4 only mark how far the call has come, on whichever line owns it.
void EngineEventHandler::markProgress(int callId, bool LineRecord::*flag, const QString& text)
{
    CallState& state = m_context.state;
    LineRecord& line = state.active();
    if (line.callId == callId) {
        line.*flag = true;
        line.statusText = text;
        m_context.setStatus(text);
    } else if (const int owner = state.lineOwning(callId); owner >= 0) {
        state.lineTable[owner].*flag = true;
        state.lineTable[owner].statusText = text;
    }
}

void EngineEventHandler::callRinging(int callId)
{
    if (m_context.active().transferCallId != callId)
        markProgress(callId, &LineRecord::ringing, QStringLiteral("Ringing..."));
}

void EngineEventHandler::callAnswering(int callId)
{
    const CallState& state = m_context.state;
    if (const int owner = state.lineTransferringTo(callId); owner >= 0) {
        // The transfer target answered: the line's own call has done its part.
        m_context.services.engine.releaseCall(state.lineTable[owner].callId);
        return;
    }
    markProgress(callId, &LineRecord::answering, QStringLiteral("Answer..."));
}

void EngineEventHandler::callConnected(int callId)
{
    CallState& state = m_context.state;
    // A service that asked for encrypted calls gets none in clear: such a call is ended before the
    // line takes it as connected (an engine that cannot tell counts as clear).
    const bool encrypted = m_context.services.engine.callEncrypted(callId);
    if (m_context.session.encryptionAsked && !encrypted) {
        m_context.services.engine.releaseCall(callId);
        return;
    }
    LineRecord& line = state.active();
    const QString connected = QStringLiteral("Connected...");
    if (line.transferCallId == callId) {
        line.callId = callId;
        line.encrypted = encrypted;
        line.transferCallId = -1;
        if (legTakesOver(line))
            state.dialString = line.dialedNumber; // the number display shows whom the line now calls
        line.statusText = connected;
        m_context.setStatus(connected);
        state.balanceRefreshDue = true;
        line.captionText = QStringLiteral("Transfer Succed...");
        m_context.setCaption(line.captionText);
        line.transferSent = false;
        if (m_context.transferButtonDown())
            m_features.transferButton();
        return;
    }
    if (line.callId == callId) {
        if (line.dialing)
            line.direction = 'C';
        else if (line.incoming)
            line.direction = 'I';
        line.connected = true;
        line.encrypted = encrypted;
        line.dialing = false;
        line.incoming = false;
        state.balanceRefreshDue = true;
        line.statusText = connected;
        m_context.setStatus(connected);
        m_context.startDurationTimer(state.activeLine);
        m_context.services.sounds.stop();
        m_context.stopRingTimer();
        return;
    }
    if (const int owner = state.lineTransferringTo(callId); owner >= 0) {
        // The transfer leg of a line the user has left takes the line over.
        LineRecord& other = state.lineTable[owner];
        other.callId = callId;
        other.transferCallId = -1;
        legTakesOver(other);
        other.transferSent = false;
        other.captionText = QStringLiteral("Transfer Succed...");
    }
    if (const int owner = state.lineOwning(callId); owner >= 0) {
        LineRecord& other = state.lineTable[owner];
        if (other.dialing)
            other.direction = 'C';
        else if (other.incoming)
            other.direction = 'I';
        if (other.dialing || other.onHold) {
            // A call placed from a line the user has since left, or the transfer leg that took a held
            // line over, waits on hold.
            m_context.services.engine.holdCall(other.callId);
            other.onHold = true;
            m_buttons.showLineButton(owner);
        }
        other.connected = true;
        other.encrypted = encrypted;
        other.dialing = false;
        other.incoming = false;
        other.statusText = connected;
        m_context.startDurationTimer(owner);
    }
    m_context.stopRingTimer();
}

void EngineEventHandler::callEnded(int callId)
{
    LineRecord& line = m_context.active();
    if (line.transferCallId == callId) {
        line.captionText = QStringLiteral("Transfer Failed...");
        m_context.setCaption(line.captionText);
        line.transferCallId = -1;
        line.transferTarget.clear();
        line.transferSent = false;
        if (m_context.transferButtonDown())
            m_features.transferButton();
        m_context.push();
        return;
    }
    if (line.transferCallId != -1 && line.callId == callId) {
        // The line's own call ended while the transfer leg lives on: the leg becomes the line's call.
        m_context.setCaption(QStringLiteral("Transfering..."));
        line.callId = line.transferCallId;
        line.transferCallId = -1;
        m_context.push();
        return;
    }
    if (endBackgroundTransfer(callId)) {
        m_context.push();
        return;
    }
    const bool redirected = m_redirectedCall == callId;
    const QString redirectTarget = m_redirectTarget;
    if (redirected) {
        m_redirectedCall = -1;
        m_redirectTarget.clear();
        // The engine ends a redirected attempt with a refusal of its own: no failed call to tell.
        line.endReason = 0;
    }
    if (line.callId == callId) {
        if (!cleanUpActiveLine())
            return;
    } else if (const int owner = m_context.state.lineOwning(callId); owner >= 0) {
        endBackgroundCall(owner);
    }
    commonTail();
    if (redirected)
        offerRedirect(redirectTarget);
}

// A transfer leg, or the call it belongs to, ended on a line the user has left: the leg is dropped or
// becomes the line's call, as on the selected line. A leg left behind would belong to no line and keep
// the line's next call from being held when the user switches away.
bool EngineEventHandler::endBackgroundTransfer(int callId)
{
    CallState& state = m_context.state;
    if (const int owner = state.lineTransferringTo(callId); owner >= 0) {
        LineRecord& line = state.lineTable[owner];
        line.captionText = QStringLiteral("Transfer Failed...");
        line.transferCallId = -1;
        line.transferTarget.clear();
        line.transferSent = false;
        return true;
    }
    const int owner = state.lineOwning(callId);
    if (owner < 0 || state.lineTable[owner].transferCallId == -1)
        return false;
    LineRecord& line = state.lineTable[owner];
    line.captionText = QStringLiteral("Transfering...");
    line.callId = line.transferCallId;
    line.transferCallId = -1;
    return true;
}

// A call ended on a line the user is not looking at (the far end hung up a held call, say). The line
// is freed and the call logged; otherwise it would show a dead call that nothing can end.
void EngineEventHandler::endBackgroundCall(int lineIndex)
{
    LineRecord& line = m_context.state.lineTable[lineIndex];
    line.statusText = QStringLiteral("Ready To Call...");
    line.captionText.clear();
    line.transferSent = false;
    m_context.stopDurationTimer(lineIndex);
    m_context.services.recentCalls.updaterecentcall(line);
    resetEndedLine(lineIndex);
    if (line.inConference) {
        line.inConference = false;
        dropFromConferenceText(lineIndex);
    }
    m_buttons.showLineButton(lineIndex);
}

bool EngineEventHandler::cleanUpActiveLine()
{
    CallState& state = m_context.state;
    const PhoneServices& services = m_context.services;
    const int lineIndex = state.activeLine;
    LineRecord& line = state.active();

    if (state.doNotDisturb && line.incoming) {
        m_context.setStatus(QStringLiteral("Missed Call..."));
    } else {
        // A refused call or lost media: the reason and a short tone, then the ready text a moment
        // later (CallTimers), while the window goes on.
        const QString reason = callEndText(line.endReason);
        m_context.setStatus(reason.isEmpty() ? QStringLiteral("Disconnected...") : reason);
        services.view.setButtonEnabled(PhoneButton::End, false);
        if (!reason.isEmpty())
            services.sounds.playOnce(QStringLiteral("busy.wav"));
        else if (line.incoming)
            services.sounds.stop();
        if (reason.isEmpty())
            services.sleeper.sleep(kDisconnectedPauseMs);
        if (state.balanceRefreshDue) {
            if (!m_context.session.internetUp) {
                finishReduced();
                return false;
            }
            services.balance.queryBalance();
            state.balanceRefreshDue = false;
        }
        if (reason.isEmpty())
            m_context.setStatus(m_context.session.readyText());
        else
            services.timers.start(PhoneTimers::kEndReason, kEndReasonShownMs);
    }

    line.statusText = QStringLiteral("Ready To Call...");
    services.view.setLabelText(PhoneLabel::Number, QString());
    services.view.setLabelText(PhoneLabel::PhoneName, QString());
    state.dialString.clear();
    line.captionText.clear();
    m_context.stopDurationTimer(lineIndex);
    m_context.stopRingTimer();
    services.recentCalls.updaterecentcall(line);
    resetEndedLine(lineIndex);
    services.view.setLabelText(PhoneLabel::CallTimer, QString());

    m_buttons.showLineButton(lineIndex);
    services.view.showKeypad();
    services.view.setButtonEnabled(PhoneButton::Call, true);
    services.view.setButtonEnabled(PhoneButton::End, true);

    if (m_context.transferButtonDown())
        m_features.transferButton();
    if (line.transferSent) {
        m_context.setCaption(QStringLiteral("Call Transfered"));
        line.transferSent = false;
    }
    if (line.inConference)
        leaveConference(lineIndex);
    return true;
}

// A balance refresh is due but there is no connection to ask with: the line is freed and the call
// logged, everything else stays as it is until the connection returns.
void EngineEventHandler::finishReduced()
{
    CallState& state = m_context.state;
    const PhoneServices& services = m_context.services;
    const int lineIndex = state.activeLine;
    LineRecord& line = state.active();

    m_context.setStatus(m_context.session.readyText());
    line.statusText = QStringLiteral("Ready To Call...");
    services.view.setLabelText(PhoneLabel::Number, QString());
    services.view.setLabelText(PhoneLabel::PhoneName, QString());
    state.dialString.clear();
    m_context.stopDurationTimer(lineIndex);
    services.recentCalls.updaterecentcall(line);
    resetEndedLine(lineIndex);
    services.view.setLabelText(PhoneLabel::CallTimer, QString());
}

// `dialedNumber` stays for redial; a transfer leg stays with the line.
void EngineEventHandler::resetEndedLine(int lineIndex)
{
    LineRecord& line = m_context.state.lineTable[lineIndex];
    line.callerNumber.clear();
    line.callerName.clear();
    line.transferTarget.clear();
    line.clearProgress();
    line.onHold = false;
    line.direction = 0;
    line.callId = -1;
    line.endReason = 0;
    line.durationText.clear();
    line.elapsedSeconds = 0;
    m_context.showEncryptionMark();
}

// A conference member's call ended: it leaves the member list and the next member is selected.
void EngineEventHandler::leaveConference(int lineIndex)
{
    CallState& state = m_context.state;
    state.lineTable[lineIndex].inConference = false;
    dropFromConferenceText(lineIndex);
    for (int n = 0; n < kLineCount; ++n) {
        if (state.lineTable[n].inConference) {
            m_selection.selectLine(n);
            m_buttons.showIdle(lineIndex);
            return;
        }
    }
    m_selection.selectLine(0);
}

void EngineEventHandler::dropFromConferenceText(int lineIndex)
{
    QString& text = m_context.state.conferenceText;
    text.remove(QString::number(lineIndex + 1));
    text.replace(QStringLiteral("::"), QStringLiteral(":"));
    text.replace(QStringLiteral(":)"), QStringLiteral(")"));
    text.replace(QStringLiteral("(:"), QStringLiteral("("));
}

void EngineEventHandler::commonTail()
{
    CallState& state = m_context.state;
    if (state.conferenceActive && state.conferenceMembers() < 2) {
        // Fewer than two members: what is left of the conference is broken up.
        PhoneView& view = m_context.services.view;
        m_context.setStatus(state.active().statusText);
        view.setLabelVisible(PhoneLabel::CallTimer, true);
        view.setButtonChecked(PhoneButton::Conference, false);
        m_features.dissolveConference();
    }
    const bool offered = std::any_of(state.lineTable.begin(), state.lineTable.end(),
                                     [](const LineRecord& line) { return line.incoming; });
    if (state.ringTimer != 0 && !offered)
        m_context.stopRingTimer();
    m_context.push();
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
    if (line.incoming || line.dialing || line.connected) {
        // The selected line is busy: the new call is refused without a sign.
        services.engine.releaseCall(callId);
        return;
    }
    m_context.pull();
    m_context.push();
    state.active().callerNumber = callerUserPart(remoteAddress);
    services.view.setLabelText(PhoneLabel::Number, state.active().callerNumber);
    state.active().callerName = callerName;
    services.view.setLabelText(PhoneLabel::PhoneName, callerName);

    onCallState(callId, Offered);

    if (state.doNotDisturb)
        services.engine.releaseCall(callId);
    else if (state.autoAnswer)
        m_calls.call();
    else
        services.view.setButtonEnabled(PhoneButton::End, true);
}

// A target a far end names is a SIP address with a host: its user part is the number, checked like
// a number from a link. Read as a link, an address with no user part ("sip:10.0.0.1") would give a
// number made of the host's digits.
LinkNumber EngineEventHandler::farEndNumber(const QString& target) const
{
    if (!target.contains(QLatin1Char('@')))
        return LinkNumber{QString(), NumberCost::Ordinary, QStringLiteral("Please enter a valid Phone Number")};
    return linkNumber(target, m_context.session.homeRegion);
}

// The other party's transfer request would place a call that the subscriber pays for: only the
// user's yes places it, auto answer or not, and the box names the target and what it may cost. A
// request the phone cannot put to the user (no connected call of its own for it, a transfer already
// under way, another box open, a target that is no number to call) is refused.
void EngineEventHandler::onTransferRequest(int callId, const QString& target)
{
    CallState& state = m_context.state;
    EngineApi& engine = m_context.services.engine;
    const int owner = state.lineOwning(callId);
    const LinkNumber number = farEndNumber(target);
    const LineRecord* line = owner < 0 ? nullptr : &state.lineTable[owner];
    if (!line || !line->connected || line->transferCallId != -1 || !line->transferTarget.isEmpty() ||
        !number.accepted() || m_context.services.modalGuard.isSet()) {
        engine.answerTransferRequest(callId, false);
        return;
    }
    // The leg goes to the address as the far end wrote it: a host other than the service's is named.
    const QString host = target.section(QLatin1Char('@'), 1).section(QRegularExpression(QStringLiteral("[;?>]")), 0, 0);
    const QString where = host.compare(m_context.session.registrarAddress, Qt::CaseInsensitive) == 0
                              ? QString()
                              : QStringLiteral(" at ") + host;
    const QString cost = number.cost == NumberCost::Ordinary
                             ? QString()
                             : QStringLiteral(", %1, which may cost more than a usual call").arg(costDescription(number.cost));
    const bool accepted = m_context.confirmBox(
        QStringLiteral("The other party asks to transfer this call to %1%2%3.\nCall %1?").arg(number.number, where, cost),
        QStringLiteral("Transfer Request"));
    engine.answerTransferRequest(callId, accepted);
    if (accepted)
        state.lineTable[owner].transferTarget = number.number;
}

// The leg the user agreed to is a call the subscriber placed: once it takes the line over, the line's
// call is logged as a call dialled to the target.
bool EngineEventHandler::legTakesOver(LineRecord& line)
{
    if (line.transferTarget.isEmpty())
        return false;
    line.direction = 'C';
    line.dialedNumber = line.transferTarget;
    line.callerNumber.clear();
    line.callerName.clear();
    line.transferTarget.clear();
    return true;
}

void EngineEventHandler::onCallRedirected(int callId, const QString& target)
{
    const LineRecord& line = m_context.active();
    if (line.callId != callId || !line.dialing)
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
    const LinkNumber number = farEndNumber(target);
    if (!number.accepted())
        return;
    if (number.cost != NumberCost::Ordinary &&
        !m_context.confirmBox(QStringLiteral("The call was redirected to %1, %2, which may cost more than a usual "
                                             "call.\nPut it in the number display?")
                                  .arg(number.number, costDescription(number.cost)),
                              QStringLiteral("Check the Number")))
        return;
    m_context.services.view.setLabelText(PhoneLabel::Number, number.number);
    m_context.state.dialString = number.number;
    m_context.setStatus(QStringLiteral("Call redirected to another number: press Call to dial"));
    m_context.push();
}
