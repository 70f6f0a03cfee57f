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
        services.view.setLineChecked(n, state.lineChecks[n] != 0);
    services.view.setLabelText(PhoneLabel::Number, state.dialString);
    showEncryptionMark();
}

void PhoneContext::showEncryptionMark()
{
    const LineRecord& line = state.active();
    services.view.setLabelText(PhoneLabel::Encryption,
                               line.connected() && line.encrypted ? QStringLiteral("Encrypted") : QString());
}

void PhoneContext::pull()
{
    for (int n = 0; n < kLineCount; ++n)
        state.lineChecks[n] = services.view.isLineChecked(n) ? 1 : 0;
    state.dialString = services.view.labelText(PhoneLabel::Number);
}

void PhoneContext::focusSink()
{
    services.view.focusSink();
}

void PhoneContext::setStatus(const QString& text)
{
    services.view.setLabelText(PhoneLabel::Status, text);
}

void PhoneContext::setCaption(const QString& text)
{
    services.view.setLabelText(PhoneLabel::Caption, text);
}

QString PhoneContext::numberText() const
{
    return services.view.labelText(PhoneLabel::Number);
}

bool PhoneContext::transferButtonDown() const
{
    return services.view.isButtonChecked(PhoneButton::Transfer);
}

void PhoneContext::showBox(const QString& text)
{
    services.view.hideSideWindows();
    ModalGuard::Hold hold(services.modalGuard);
    services.prompter.information(text);
}

bool PhoneContext::confirmBox(const QString& text, const QString& title)
{
    services.view.hideSideWindows();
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
    return QStringLiteral("sip:") + number + QLatin1Char('@') + session.registrarAddress;
}

void PhoneContext::startDurationTimer(int line)
{
    const int id = PhoneTimers::durationId(line);
    services.timers.start(id, kDurationPeriodMs);
    state.lineTable[line].durationTimer = id;
}

void PhoneContext::stopDurationTimer(int line)
{
    services.timers.stop(PhoneTimers::durationId(line));
    state.lineTable[line].durationTimer = 0;
}

void PhoneContext::startRingTimer()
{
    services.timers.start(PhoneTimers::kFlash, kFlashPeriodMs);
    state.ringTimer = PhoneTimers::kFlash;
}

void PhoneContext::stopRingTimer()
{
    services.timers.stop(PhoneTimers::kFlash);
    state.ringTimer = 0;
}
