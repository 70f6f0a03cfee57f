/*
 * Turns dial-pad presses and typed characters into edits of the number being entered, or, during a
 * call, into DTMF tones and key sounds. Edits work on CallState::dialString and reach the window
 * through the context's push; pull reads the window back first, so the label and the member agree
 * before a change. Whether a key edits the number or only sounds is decided per key from the
 * active line and the transfer button.
 */
#include "phone/NumberEntry.h"

#include "engine/EngineApi.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneSounds.h"
#include "phone/PhoneView.h"

#include <algorithm>

namespace {
// The backspace control character as typed-character handling receives it.
constexpr QChar kBackspace(0x08);
} // namespace

void NumberEntry::putNumber(const QString& number)
{
    // Sets the label and the member directly; the line check marks are left as they are.
    m_context.view().setLabelText(PhoneLabel::Number, number);
    m_context.state.dialString = number;
}

bool NumberEntry::isDialKey(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('*') || c == QLatin1Char('#');
}

QString NumberEntry::toneFile(QChar key)
{
    if (key == QLatin1Char('*'))
        return QStringLiteral("Dtmf-star.wav");
    if (key == QLatin1Char('#'))
        return QStringLiteral("Dtmf-pound.wav");
    return QStringLiteral("Dtmf-") + key + QStringLiteral(".wav");
}

// During a call the keys only send tones, unless a transfer target is being entered.
bool NumberEntry::entryAllowed() const
{
    return !m_context.state.active().inUse() || m_context.transferButtonDown();
}

// While the called party is ringing the keys stay silent.
bool NumberEntry::toneAllowed() const
{
    return m_context.state.active().phase != LinePhase::Ringing;
}

bool NumberEntry::numberFull() const
{
    // Counts the label, not dialString, so the limit applies to the number on show: at 25
    // characters a further key is refused.
    return m_context.numberText().size() >= kMaxDigits;
}

void NumberEntry::refuseLongNumber()
{
    m_context.showBoxUnlessGuarded(QStringLiteral("You can enter upto 25 digits"));
}

// The DTMF goes to a connected call only; the key sound plays either way.
void NumberEntry::sendTone(QChar key)
{
    const LineRecord& line = m_context.state.active();
    if (line.connected())
        m_context.services.engine.dialDtmf(line.callId, QString(key), 1);
    m_context.services.sounds.playOnce(toneFile(key));
}

void NumberEntry::dialPad(QChar key)
{
    CallState& state = m_context.state;
    if (!state.phoneReady || !isDialKey(key))
        return;
    // Decided once, so the DTMF and the key sound follow the same rule for this press.
    const bool tone = toneAllowed();
    if (tone && state.active().connected())
        m_context.services.engine.dialDtmf(state.active().callId, QString(key), 1);
    m_context.view().setButtonEnabled(PhoneButton::End, true);

    if (!entryAllowed()) {
        if (tone)
            m_context.services.sounds.playOnce(toneFile(key));
        m_context.focusSink();
        return;
    }
    if (numberFull()) {
        refuseLongNumber();
        m_context.focusSink();
        return;
    }
    state.dialString += key;
    m_context.push();
    if (tone)
        m_context.services.sounds.playOnce(toneFile(key));
    m_context.pull();
    if (std::none_of(state.lineChecks.begin(), state.lineChecks.end(), [](int check) { return check != 0; }))
        state.lineChecks[0] = 1;
    m_context.push();
    m_context.focusSink();
}

bool NumberEntry::typed(QChar character)
{
    CallState& state = m_context.state;
    m_context.focusSink();
    // At the limit every character except '.' and backspace is swallowed after the box, so
    // backspace can still shorten the number.
    if (numberFull() && character != QLatin1Char('.') && character != kBackspace) {
        refuseLongNumber();
        return true;
    }
    if (character == kBackspace) {
        if (entryAllowed() && !state.dialString.isEmpty())
            state.dialString.chop(1);
        m_context.push();
        return false;
    }
    if (character == QLatin1Char(' ')) {
        m_context.push();
        return false;
    }
    // Brings dialString in line with the label before a key is added.
    m_context.pull();
    const bool key = isDialKey(character);
    if (key && entryAllowed()) {
        state.dialString += character;
        m_context.push();
    }
    if (key && toneAllowed()) {
        sendTone(character);
        m_context.view().setButtonEnabled(PhoneButton::End, true);
    }
    // Any other character changes nothing but is still passed on to the window.
    m_context.push();
    return false;
}

void NumberEntry::deleteLast()
{
    if (entryAllowed()) {
        // QString::chop on an empty number leaves it empty.
        m_context.pull();
        m_context.state.dialString.chop(1);
        m_context.push();
    }
    m_context.focusSink();
}

void NumberEntry::clearNumber()
{
    if (entryAllowed()) {
        m_context.state.dialString.clear();
        m_context.push();
    }
    m_context.focusSink();
}
