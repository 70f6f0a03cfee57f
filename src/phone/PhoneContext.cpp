/*
 * Keeps the call state and the phone window in step and wraps the window steps the call model
 * repeats. push writes members to the window and pull reads them back, so a dialString edit made
 * after a push is overwritten by the next pull unless it is pushed first. Message boxes hold the
 * modal guard while open, and timers run under the fixed ids of PhoneTimers, with the id kept in
 * the state while running.
 */
#include "phone/PhoneContext.h"

#include "common/Prompter.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneTimers.h"
#include "phone/PhoneView.h"

namespace {
constexpr int kDurationPeriodMs = 1000;
constexpr int kFlashPeriodMs = 500;
} // namespace

void PhoneContext::push()
{
    for (int n = 0; n < kLineCount; ++n)
        view().setLineChecked(n, state.lineChecks[n] != 0);
    view().setLabelText(PhoneLabel::Number, state.dialString);
    showEncryptionMark();
}

void PhoneContext::showEncryptionMark()
{
    const LineRecord& line = state.active();
    view().setLabelText(PhoneLabel::Encryption,
                        line.connected() && line.encrypted ? QStringLiteral("Encrypted") : QString());
}

void PhoneContext::pull()
{
    for (int n = 0; n < kLineCount; ++n)
        state.lineChecks[n] = view().isLineChecked(n) ? 1 : 0;
    // The label wins: a dialString change not yet pushed is overwritten here.
    state.dialString = view().labelText(PhoneLabel::Number);
}

void PhoneContext::focusSink()
{
    view().focusSink();
}

void PhoneContext::setStatus(const QString& text)
{
    view().setLabelText(PhoneLabel::Status, text);
}

void PhoneContext::setCaption(const QString& text)
{
    view().setLabelText(PhoneLabel::Caption, text);
}

QString PhoneContext::numberText() const
{
    return view().labelText(PhoneLabel::Number);
}

bool PhoneContext::transferButtonDown() const
{
    return view().isButtonChecked(PhoneButton::Transfer);
}

void PhoneContext::showBox(const QString& text)
{
    view().hideSideWindows();
    // The guard stays set until the box returns, so showBoxUnlessGuarded and other checks of the
    // guard see it while the box is up.
    ModalGuard::Hold hold(services.modalGuard);
    services.prompter.information(text);
}

bool PhoneContext::confirmBox(const QString& text, const QString& title)
{
    view().hideSideWindows();
    ModalGuard::Hold hold(services.modalGuard);
    return services.prompter.confirm(text, title);
}

void PhoneContext::showBoxUnlessGuarded(const QString& text)
{
    if (!services.modalGuard.isSet())
        showBox(text);
}

QString PhoneContext::addressFor(const QString& number) const
{
    // For number 1234 and registrar address h this gives sip:1234@h.
    return QStringLiteral("sip:") + number + QLatin1Char('@') + session.registrarAddress;
}

void PhoneContext::startDurationTimer(int line)
{
    const int id = PhoneTimers::durationId(line);
    timers().start(id, kDurationPeriodMs);
    state.lineTable[line].durationTimer = id;
}

void PhoneContext::stopDurationTimer(int line)
{
    timers().stop(PhoneTimers::durationId(line));
    state.lineTable[line].durationTimer = 0;
}

void PhoneContext::startRingTimer()
{
    timers().start(PhoneTimers::kFlash, kFlashPeriodMs);
    state.ringTimer = PhoneTimers::kFlash;
}

void PhoneContext::stopRingTimer()
{
    timers().stop(PhoneTimers::kFlash);
    state.ringTimer = 0;
}
