/*
 * Switches the selected line and keeps the other lines in step with it. selectLine moves the check
 * mark, wraps the change in the context's push and pull, and takes the conference path or the
 * ordinary path. The ordinary path shows the selected record's number, status and sound, takes its
 * call off hold and holds every other talking call; the conference path keeps members talking and
 * holds the rest. holdLine and retrieveLine always set the record's hold flag but only reach the
 * engine for a call without a transfer leg. resetLines empties the table before the engine starts.
 */
#include "phone/LineSelection.h"

#include "engine/EngineApi.h"
#include "phone/CallOperations.h"
#include "phone/LineButtons.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneSounds.h"
#include "phone/PhoneView.h"

void LineSelection::selectLine(int line)
{
    // An index outside 0..5 does nothing; the table is indexed without checks below.
    if (line < 0 || line >= kLineCount)
        return;
    CallState& state = m_context.state;
    state.checkOnly(line);
    m_context.push();
    state.activeLine = line;
    // A conference member keeps the conference going; any other line gets the ordinary switch.
    if (state.lineTable[line].inConference)
        selectConferenceMember(line);
    else
        selectOrdinaryLine(line);
    m_context.pull();
    m_context.focusSink();
}

void LineSelection::checkOnly(int line)
{
    if (line < 0 || line >= kLineCount)
        return;
    m_context.state.checkOnly(line);
    m_context.push();
}

// A call with a transfer leg is left alone on the engine's side: holding or resuming it would disturb
// the transfer. Its flag still follows the selection.
void LineSelection::holdLine(int line)
{
    LineRecord& record = m_context.state.lineTable[line];
    if (record.transferCallId == -1)
        m_context.services.engine.holdCall(record.callId);
    record.onHold = true;
    m_buttons.showLineButton(line);
}

void LineSelection::retrieveLine(int line)
{
    LineRecord& record = m_context.state.lineTable[line];
    // Unlike holdLine this does not redraw the line button; callers that need it redraw it
    // themselves.
    if (record.transferCallId == -1)
        m_context.services.engine.retrieveCall(record.callId);
    record.onHold = false;
}

void LineSelection::selectOrdinaryLine(int line)
{
    CallState& state = m_context.state;
    PhoneView& view = m_context.view();
    LineRecord& record = state.lineTable[line];

    view.setLabelVisible(PhoneLabel::CallTimer, true);
    view.setLineButtonToolTip(line, QStringLiteral("Line ") + QString::number(line + 1));
    view.setLineButtonImage(line, LineButtonImage::Idle);
    view.setButtonChecked(PhoneButton::Hold, false);
    view.setButtonChecked(PhoneButton::Transfer, false);
    view.setButtonChecked(PhoneButton::Conference, false);
    // Until the phone is ready the status reads "Registering..." whatever the line's phase.
    m_context.setStatus(state.phoneReady ? record.statusText() : QStringLiteral("Registering..."));
    m_context.setCaption(record.captionText);
    state.transferMode = false;
    // Only a connected call keeps its duration text in the timer label.
    if (!record.connected())
        view.setLabelText(PhoneLabel::CallTimer, QString());

    // The ring sound follows the selected line alone: selecting any line that is not offered
    // silences it, even while another line is still offered.
    if (record.incoming())
        m_context.services.sounds.playLooped(QStringLiteral("Ring.wav"));
    else
        m_context.services.sounds.stop();

    // An outgoing call shows its dialled number and an incoming one its caller; a line with
    // neither empties both labels and the dial string, so typing starts afresh.
    if (record.dialing() || record.direction == 'C') {
        view.setLabelText(PhoneLabel::Number, record.dialedNumber);
    } else if (record.incoming() || record.direction == 'I') {
        view.setLabelText(PhoneLabel::Number, record.callerNumber);
        view.setLabelText(PhoneLabel::PhoneName, record.callerName);
    } else {
        view.setLabelText(PhoneLabel::Number, QString());
        view.setLabelText(PhoneLabel::PhoneName, QString());
        state.dialString.clear();
    }

    if (record.connected() && record.onHold)
        retrieveLine(line);

    for (int other = 0; other < kLineCount; ++other) {
        if (other == line)
            continue;
        const LineRecord& otherRecord = state.lineTable[other];
        if (otherRecord.connected() && !otherRecord.onHold)
            holdLine(other);
        else if (otherRecord.incoming())
            m_buttons.showLineButton(other);
    }

    // Auto answer acts only after the other lines were held, so the answered call is the one that
    // talks.
    if (state.autoAnswer && record.incoming())
        m_calls.call();
}

void LineSelection::selectConferenceMember(int line)
{
    CallState& state = m_context.state;
    PhoneView& view = m_context.view();
    LineRecord& record = state.lineTable[line];

    view.setLabelVisible(PhoneLabel::CallTimer, false);
    // Ends true when any line other than this one is still a member.
    bool otherMember = false;
    for (int other = 0; other < kLineCount; ++other)
        otherMember = otherMember || (other != line && state.lineTable[other].inConference);
    if (otherMember) {
        view.setButtonChecked(PhoneButton::Conference, true);
        m_context.setStatus(state.conferenceText);
    } else {
        // The last member left: the conference is over.
        state.conferenceActive = false;
        view.setButtonChecked(PhoneButton::Conference, false);
        record.inConference = false;
        m_buttons.showLineButton(line);
        m_context.setStatus(record.statusText());
    }

    // Talking non-members are held, and held members are retrieved so the conference audio goes
    // on; the selected line itself is never held here.
    for (int other = 0; other < kLineCount; ++other) {
        LineRecord& otherRecord = state.lineTable[other];
        if (!otherRecord.connected())
            continue;
        if (!otherRecord.onHold && !otherRecord.inConference && other != line)
            holdLine(other);
        if (otherRecord.onHold && otherRecord.inConference) {
            retrieveLine(other);
            m_buttons.showLineButton(other);
        }
    }
    for (int other = 0; other < kLineCount; ++other) {
        if (other != line && state.lineTable[other].incoming())
            m_buttons.showLineButton(other);
    }
}

void LineSelection::resetLines()
{
    CallState& state = m_context.state;
    state.lineTable.fill(LineRecord{});
    state.activeLine = 0;
    state.checkOnly(0);
    state.phoneReady = false;
    state.autoAnswer = false;
    state.doNotDisturb = false;
    state.transferMode = false;
    state.conferenceActive = false;
    m_context.session.registeredUser.clear();
    m_context.view().setButtonChecked(PhoneButton::Transfer, false);
}
