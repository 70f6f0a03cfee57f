/*
 * Handles the in-call buttons on the CallState shared through PhoneContext. Hold and transfer act
 * on the active line, conference joins or separates every connected line, and the toggles flip one
 * flag together with its button's check. Each one keeps the record flags, the engine call and the
 * view in step, and most hand focus back through focusSink. dissolveConference is the public way
 * to end a conference; breakUpConference is the button's path and adds the focus step.
 */
#include "phone/MidCallFeatures.h"

#include "engine/EngineApi.h"
#include "phone/LineButtons.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneTexts.h"
#include "phone/PhoneView.h"

#include <QFileInfo>
#include <QUrl>

void MidCallFeatures::hold()
{
    CallState& state = m_context.state;
    PhoneView& view = m_context.view();
    LineRecord& line = state.active();
    // Three cases: a talking call is held, a held call is retrieved, and with no connected call
    // only the button images and check are reset and the engine is left alone.
    if (line.connected() && !line.onHold) {
        view.setHoldButtonImages(HoldButtonImages::Standard);
        line.onHold = true;
        m_context.setStatus(QStringLiteral("On Hold..."));
        m_context.services.engine.holdCall(line.callId);
        view.setButtonChecked(PhoneButton::Hold, true);
        m_buttons.showLineButton(state.activeLine);
    } else if (line.connected()) {
        m_context.setStatus(QStringLiteral("Connected..."));
        line.onHold = false;
        m_context.services.engine.retrieveCall(line.callId);
        view.setButtonChecked(PhoneButton::Hold, false);
        m_buttons.showLineButton(state.activeLine);
    } else {
        view.setHoldButtonImages(HoldButtonImages::HighlightedOnly);
        view.setButtonChecked(PhoneButton::Hold, false);
    }
    m_context.push();
    m_context.focusSink();
}

void MidCallFeatures::transferButton()
{
    CallState& state = m_context.state;
    PhoneView& view = m_context.view();
    const LineRecord& line = state.active();
    // Transfer mode opens only on a connected active call with no blind transfer already sent, and
    // it empties the number labels and dial string so the next digits are the target. Any other
    // press, the second one included, leaves the mode and restores the line's caption.
    if (!state.transferMode && line.connected() && !line.transferSent) {
        view.setLabelText(PhoneLabel::Number, QString());
        view.setLabelText(PhoneLabel::PhoneName, QString());
        state.dialString.clear();
        view.setButtonChecked(PhoneButton::Transfer, true);
        m_context.setCaption(QStringLiteral("Enter Number + Press Call"));
        state.transferMode = true;
    } else {
        view.setButtonChecked(PhoneButton::Transfer, false);
        state.transferMode = false;
        m_context.setCaption(line.captionText);
    }
    m_context.push();
    m_context.focusSink();
}

void MidCallFeatures::conference()
{
    CallState& state = m_context.state;
    PhoneView& view = m_context.view();

    QString members;
    int connectedLines = 0;
    for (int n = 0; n < kLineCount; ++n) {
        if (state.lineTable[n].connected()) {
            members += QString::number(n + 1) + QLatin1Char(':');
            ++connectedLines;
        }
    }
    while (members.endsWith(QLatin1Char(':')))
        members.chop(1);
    state.conferenceText = QStringLiteral("Conference Line (") + members + QLatin1Char(')');

    LineRecord& active = state.active();
    // Starting needs the active line connected and not yet a member, with at least two lines
    // connected.
    if (!active.inConference && connectedLines >= 2 && active.connected()) {
        int lastCallId = -1;
        // Every connected line is retrieved and made a member, held ones too; the engine is given
        // the call id of the highest-numbered connected line, and with two or more connected lines
        // that id is never -1.
        for (int n = 0; n < kLineCount; ++n) {
            LineRecord& member = state.lineTable[n];
            if (!member.connected())
                continue;
            m_context.services.engine.retrieveCall(member.callId);
            member.onHold = false;
            member.inConference = true;
            m_buttons.showLineButton(n);
            lastCallId = member.callId;
        }
        m_context.setStatus(state.conferenceText);
        m_context.services.engine.callConference(lastCallId);
        view.setButtonChecked(PhoneButton::Conference, true);
        view.setLabelVisible(PhoneLabel::CallTimer, false);
        state.conferenceActive = true;
        m_context.focusSink();
        return;
    }

    // Any other press clears the text and unchecks the button; status and timer come back only
    // once the phone is ready.
    state.conferenceText.clear();
    if (state.phoneReady) {
        m_context.setStatus(active.statusText());
        view.setLabelVisible(PhoneLabel::CallTimer, true);
    }
    view.setButtonChecked(PhoneButton::Conference, false);
    if (active.inConference)
        breakUpConference();
}

void MidCallFeatures::dissolveConference()
{
    CallState& state = m_context.state;
    state.conferenceActive = false;
    for (int n = 0; n < kLineCount; ++n) {
        LineRecord& member = state.lineTable[n];
        // Members other than the selected line that are talking go on hold, and the selected line
        // keeps talking. Every line loses its membership and has its button redrawn, members or
        // not.
        if (member.inConference && n != state.activeLine && !member.onHold) {
            m_context.services.engine.holdCall(member.callId);
            member.onHold = true;
        }
        member.inConference = false;
        m_buttons.showLineButton(n);
    }
}

void MidCallFeatures::breakUpConference()
{
    dissolveConference();
    m_context.focusSink();
}

void MidCallFeatures::toggleAutoAnswer()
{
    CallState& state = m_context.state;
    state.autoAnswer = !state.autoAnswer;
    m_context.view().setButtonChecked(PhoneButton::AutoAnswer, state.autoAnswer);
    m_context.focusSink();
}

void MidCallFeatures::toggleDoNotDisturb()
{
    CallState& state = m_context.state;
    state.doNotDisturb = !state.doNotDisturb;
    m_context.view().setButtonChecked(PhoneButton::DoNotDisturb, state.doNotDisturb);
    m_context.focusSink();
}

// Only chooses a file; nothing is played.
void MidCallFeatures::play()
{
    PhoneView& view = m_context.view();
    // The button's text is the toggle: when it reads anything but "Play", the press only puts
    // "Play" back.
    if (view.buttonText(PhoneButton::Play) != QLatin1String("Play")) {
        view.setButtonText(PhoneButton::Play, QStringLiteral("Play"));
        return;
    }
    const QString chosen = view.chooseSoundFile();
    // An empty choice changes nothing.
    if (chosen.isEmpty())
        return;
    view.setLabelText(PhoneLabel::PlayFile, QFileInfo(chosen).fileName());
    view.setButtonText(PhoneButton::Play, QStringLiteral("Stop"));
}

void MidCallFeatures::openAccountPage()
{
    // Before registration only the box is shown, and focus is not handed back on this path.
    if (!m_context.state.phoneReady) {
        m_context.showBox(notRegisteredText);
        return;
    }
    // The address comes from the provisioning server: only a web page is ever opened.
    const QUrl address(m_context.session.accountPageAddress, QUrl::StrictMode);
    // The scheme is compared in lower case. A malformed address, one without a host or one with
    // any other scheme opens nothing and shows no message.
    const QString scheme = address.scheme().toLower();
    if (address.isValid() && !address.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        m_context.view().openAddress(address);
    m_context.focusSink();
}
