/*
 * Places, answers, transfers, ends and redials calls on the active line through the engine,
 * reading the number from the view and reporting problems in boxes. call() answers an offered
 * call, sends a transfer when the transfer button is down, or starts a new call. end() releases
 * the line's call, every conference member's call and any transfer leg. redial() and
 * enterPressed() choose between these from the line's state.
 */
#include "phone/CallOperations.h"

#include "engine/EngineApi.h"
#include "phone/ConnectionState.h"
#include "phone/MicrophoneCheck.h"
#include "phone/MidCallFeatures.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneSounds.h"
#include "phone/PhoneTexts.h"
#include "phone/PhoneTimers.h"
#include "phone/PhoneView.h"

namespace {
constexpr int kAnswerOk = 200;
const QString kInvalidNumber = QStringLiteral("Please enter a valid Phone Number");
} // namespace

bool CallOperations::isValidNumber(const QString& number)
{
    // Any of these characters makes the number invalid; an empty number passes here and is refused
    // separately in call().
    static const QString forbidden = QStringLiteral("\\><\":[]{}|,` @.^");
    for (QChar c : number) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}

void CallOperations::call()
{
    const PhoneServices& services = m_context.services;
    CallState& state = m_context.state;
    if (!services.connection.isConnected())
        return;
    // The missing-microphone box is only a warning: the steps after it still run.
    if (!services.microphone.microphoneAvailable())
        m_context.showBox(QStringLiteral("Call cannot be processed \nPlease connect a Microphone"));
    m_context.pull();
    state.localHangup = false;
    m_context.view().setButtonEnabled(PhoneButton::End, true);

    // No call is answered or placed until the phone counts as ready.
    if (!state.phoneReady) {
        m_context.showBox(notRegisteredText);
        m_context.focusSink();
        return;
    }

    LineRecord& line = state.active();
    // An offered call on the active line is answered with code 200 rather than a new call being
    // dialled.
    if (line.incoming()) {
        services.engine.answerCall(line.callId, kAnswerOk);
        m_context.focusSink();
        m_context.view().setButtonEnabled(PhoneButton::Call, false);
        return;
    }

    QString number = m_context.numberText();
    if (m_context.transferButtonDown() && !number.isEmpty()) {
        // The transfer target is checked like any dialled number before it reaches the engine.
        if (!isValidNumber(number)) {
            m_context.showBox(kInvalidNumber);
            return;
        }
        services.engine.xferCall(line.callId, m_context.addressFor(number));
        line.transferSent = true;
        line.captionText = QStringLiteral("Transferring...");
        m_context.setCaption(line.captionText);
        m_features.transferButton();
        // The number is read again after the transfer step, so the checks below see the entry as
        // it stands then.
        number = m_context.numberText();
    }

    if (number.isEmpty()) {
        m_context.showBoxUnlessGuarded(QStringLiteral("Please Enter Phone Number"));
        m_context.focusSink();
        return;
    }
    if (!isValidNumber(number)) {
        m_context.showBox(kInvalidNumber);
        return;
    }
    // A line that already has a call (placed, offered or transferred) never gets a second one.
    if (line.callId == -1) {
        line.callId = services.engine.makeCall(m_context.session.accountId, m_context.addressFor(number));
        line.dialedNumber = number;
    }
    m_context.focusSink();
}

void CallOperations::end()
{
    const PhoneServices& services = m_context.services;
    CallState& state = m_context.state;
    LineRecord& line = state.active();

    m_context.stopDurationTimer(state.activeLine);
    state.localHangup = true;
    m_context.view().setButtonEnabled(PhoneButton::End, false);

    // In a conference each member's call is released here, the active line's included, which is
    // why the release below is skipped for it.
    const bool conference = line.inConference;
    if (conference) {
        for (const LineRecord& member : state.lineTable) {
            if (member.inConference)
                services.engine.releaseCall(member.callId);
        }
    } else {
        state.dialString.clear();
    }

    if (line.inUse()) {
        if (line.callId != -1) {
            if (!conference)
                services.engine.releaseCall(line.callId);
            m_context.view().setButtonEnabled(PhoneButton::End, false);
            if (line.incoming()) {
                services.sounds.stop();
                m_context.stopRingTimer();
            }
        }
        // A transfer leg left on the line is released together with the call.
        if (line.transferCallId != -1)
            services.engine.releaseCall(line.transferCallId);
    } else {
        state.dialString.clear();
    }
    m_context.push();
    m_context.focusSink();
}

void CallOperations::redial()
{
    CallState& state = m_context.state;
    m_context.pull();
    const LineRecord& line = state.active();
    // Redial works only from a free line that has dialled before: the old number goes into the
    // entry and call() does the rest.
    if (!line.dialedNumber.isEmpty() && !line.inUse()) {
        m_context.view().setLabelText(PhoneLabel::Number, line.dialedNumber);
        call();
    }
    m_context.view().setButtonChecked(PhoneButton::Conference, false);
    m_context.focusSink();
}

void CallOperations::enterPressed()
{
    const CallState& state = m_context.state;
    const LineRecord& line = state.active();
    // Enter places a call only when the line is neither dialling nor connected and no transfer was
    // sent; otherwise it hangs up, unless end() already set localHangup, which call() clears.
    if (!line.dialing() && !line.connected() && !line.transferSent)
        call();
    else if (!state.localHangup)
        end();
}
