#include "phone/CallEnd.h"

#include "common/Sleeper.h"
#include "phone/BalanceRefresher.h"
#include "phone/CallEndText.h"
#include "phone/LineButtons.h"
#include "phone/LineSelection.h"
#include "phone/LineTransitions.h"
#include "phone/MidCallFeatures.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneSounds.h"
#include "phone/PhoneTimers.h"
#include "phone/PhoneView.h"
#include "phone/RecentCallUpdater.h"

#include <algorithm>

namespace {
// How long "Disconnected..." stays before the ready text.
constexpr int kDisconnectedPauseMs = 300;
// How long the words for a failed call stay; the window goes on meanwhile.
constexpr int kEndReasonShownMs = 2000;
} // namespace

// A call ended on a line the user is not looking at (the far end hung up a held call, say). The line
// is freed and the call logged; otherwise it would show a dead call that nothing can end.
void CallEnd::endBackground(int lineIndex)
{
    LineRecord& line = m_context.state.lineTable[lineIndex];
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

bool CallEnd::endSelected()
{
    CallState& state = m_context.state;
    const PhoneServices& services = m_context.services;
    const int lineIndex = state.activeLine;
    LineRecord& line = state.active();

    if (state.doNotDisturb && line.incoming()) {
        m_context.setStatus(QStringLiteral("Missed Call..."));
    } else {
        // A refused call or lost media: the reason and a short tone, then the ready text a moment
        // later (CallTimers), while the window goes on.
        const QString reason = callEndText(line.endReason);
        m_context.setStatus(reason.isEmpty() ? QStringLiteral("Disconnected...") : reason);
        m_context.view().setButtonEnabled(PhoneButton::End, false);
        if (!reason.isEmpty())
            services.sounds.playOnce(QStringLiteral("busy.wav"));
        else if (line.incoming())
            services.sounds.stop();
        if (reason.isEmpty())
            services.sleeper.sleep(kDisconnectedPauseMs);
        if (state.balanceRefreshDue) {
            if (!m_context.session.internetUp) {
                finishReduced();
                return false;
            }
            m_context.balance().queryBalance();
            state.balanceRefreshDue = false;
        }
        if (reason.isEmpty())
            m_context.setStatus(m_context.session.readyText());
        else
            m_context.timers().start(PhoneTimers::kEndReason, kEndReasonShownMs);
    }

    m_context.view().setLabelText(PhoneLabel::Number, QString());
    m_context.view().setLabelText(PhoneLabel::PhoneName, QString());
    state.dialString.clear();
    line.captionText.clear();
    m_context.stopDurationTimer(lineIndex);
    m_context.stopRingTimer();
    services.recentCalls.updaterecentcall(line);
    resetEndedLine(lineIndex);
    m_context.view().setLabelText(PhoneLabel::CallTimer, QString());

    m_buttons.showLineButton(lineIndex);
    m_context.view().showKeypad();
    m_context.view().setButtonEnabled(PhoneButton::Call, true);
    m_context.view().setButtonEnabled(PhoneButton::End, true);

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
void CallEnd::finishReduced()
{
    CallState& state = m_context.state;
    const PhoneServices& services = m_context.services;
    const int lineIndex = state.activeLine;
    LineRecord& line = state.active();

    m_context.setStatus(m_context.session.readyText());
    m_context.view().setLabelText(PhoneLabel::Number, QString());
    m_context.view().setLabelText(PhoneLabel::PhoneName, QString());
    state.dialString.clear();
    m_context.stopDurationTimer(lineIndex);
    services.recentCalls.updaterecentcall(line);
    resetEndedLine(lineIndex);
    m_context.view().setLabelText(PhoneLabel::CallTimer, QString());
}

// `dialedNumber` stays for redial; a transfer leg stays with the line.
void CallEnd::resetEndedLine(int lineIndex)
{
    LineRecord& line = m_context.state.lineTable[lineIndex];
    line.callerNumber.clear();
    line.callerName.clear();
    line.transferTarget.clear();
    // Every phase has its row for the end: the line is idle again.
    if (const LineTransition* row = lineTransition(line.phase, QUARN_CALL_ENDED))
        enterPhase(line, lineIndex, *row);
    line.encrypted = false;
    line.onHold = false;
    line.direction = 0;
    line.callId = -1;
    line.endReason = 0;
    line.durationText.clear();
    line.elapsedSeconds = 0;
    m_context.showEncryptionMark();
}

// A conference member's call ended: it leaves the member list and the next member is selected.
void CallEnd::leaveConference(int lineIndex)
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

void CallEnd::dropFromConferenceText(int lineIndex)
{
    QString& text = m_context.state.conferenceText;
    text.remove(QString::number(lineIndex + 1));
    text.replace(QStringLiteral("::"), QStringLiteral(":"));
    text.replace(QStringLiteral(":)"), QStringLiteral(")"));
    text.replace(QStringLiteral("(:"), QStringLiteral("("));
}

void CallEnd::afterEnd()
{
    CallState& state = m_context.state;
    if (state.conferenceActive && state.conferenceMembers() < 2) {
        // Fewer than two members: what is left of the conference is broken up.
        PhoneView& view = m_context.view();
        m_context.setStatus(state.active().statusText());
        view.setLabelVisible(PhoneLabel::CallTimer, true);
        view.setButtonChecked(PhoneButton::Conference, false);
        m_features.dissolveConference();
    }
    const bool offered = std::any_of(state.lineTable.begin(), state.lineTable.end(),
                                     [](const LineRecord& line) { return line.incoming(); });
    if (state.ringTimer != 0 && !offered)
        m_context.stopRingTimer();
    m_context.push();
}
