/*
 * Maps the phone window's timer ids to their effects on the calls. The connectivity timer checks
 * the network and sets the buttons and status to match. The flash timer flashes the window. The
 * end-reason timer brings back the ready text. The duration timers tick each line's call clock.
 * Every id first pulls the shared context, so each handler reads the current state.
 */
#include "phone/CallTimers.h"

#include "phone/CallOperations.h"
#include "phone/ConnectionState.h"
#include "phone/LineTransitions.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneTimers.h"
#include "phone/PhoneView.h"

// Hours are not wrapped at 24 and may take more than two digits; 3725 gives hours 1 and rest 125,
// so "01:02:05".
QString CallTimers::formatDuration(int seconds)
{
    const int hours = seconds / 3600;
    const int rest = seconds % 3600;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(rest / 60, 2, 10, QLatin1Char('0'))
        .arg(rest % 60, 2, 10, QLatin1Char('0'));
}

void CallTimers::onTimer(int id)
{
    m_context.pull();
    // Any other id does nothing. A duration id maps back to its line, so kDurationBase + 2 ticks
    // line index 2.
    if (id == PhoneTimers::kConnectivity)
        connectivityCheck();
    else if (id == PhoneTimers::kFlash)
        m_context.view().flashWindow();
    else if (id == PhoneTimers::kEndReason)
        endReasonShown();
    else if (id >= PhoneTimers::kDurationBase && id < PhoneTimers::kDurationBase + kLineCount)
        durationTick(id - PhoneTimers::kDurationBase);
}

void CallTimers::endReasonShown()
{
    m_context.timers().stop(PhoneTimers::kEndReason);
    // A call placed meanwhile has words of its own.
    if (!m_context.active().busy())
        m_context.setStatus(m_context.session.readyText());
}

void CallTimers::connectivityCheck()
{
    PhoneSession& session = m_context.session;
    PhoneView& view = m_context.view();
    if (m_context.services.connection.isConnected()) {
        session.internetUp = true;
        view.setButtonEnabled(PhoneButton::Call, true);
        // Once connectivity has been lost, connectivityNeverLost stays false here, and this block
        // never runs again. Before that, readyStatusShown keeps the ready text to a single write.
        if (!session.connectivityNeverLost) {
            view.setButtonEnabled(PhoneButton::End, true);
            if (!session.readyStatusShown) {
                m_context.setStatus(session.readyText());
                session.readyStatusShown = true;
                view.setLabelText(PhoneLabel::Internet, QString());
            }
        }
        return;
    }

    session.internetUp = false;
    // A call under way on the selected line is ended through CallOperations before its progress is
    // dropped below.
    if (m_context.active().busy())
        m_calls.end();
    view.setLabelText(PhoneLabel::Internet, QStringLiteral("! No Internet Access"));
    m_context.setStatus(QString());
    view.setLabelText(PhoneLabel::CallTimer, QString());
    view.setButtonEnabled(PhoneButton::End, true);
    session.connectivityNeverLost = false;
    dropProgress(m_context.active(), m_context.state.activeLine);
    session.readyStatusShown = false;
}

void CallTimers::durationTick(int lineIndex)
{
    LineRecord& line = m_context.state.lineTable[lineIndex];
    // The text is taken before the count goes up, so the first tick shows "00:00:00".
    const QString text = formatDuration(line.elapsedSeconds);
    if (lineIndex == m_context.state.activeLine && line.connected())
        m_context.view().setLabelText(PhoneLabel::CallTimer, text);
    // Every line keeps its text, even when it is not shown; the label changes only for the
    // selected, connected line.
    line.durationText = text;
    ++line.elapsedSeconds;
}
