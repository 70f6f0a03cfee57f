#pragma once

#include <QChar>
#include <QString>

class PhoneContext;

// The dial pad and typed characters: they add to the number being entered, or, during a call, send
// DTMF tones into it.
class NumberEntry
{
public:
    static constexpr int kMaxDigits = 25;

    explicit NumberEntry(PhoneContext& context) : m_context(context) {}

    // Dial-pad button with its character: 0 to 9, '*' or '#'.
    void dialPad(QChar key);
    // A typed character. True when it is swallowed and must not reach the window's own handling.
    bool typed(QChar character);
    // Delete-last and clear buttons.
    void deleteLast();
    void clearNumber();
    // A number put in whole (a side window's entry, a link): it becomes the number being entered.
    void putNumber(const QString& number);

    static bool isDialKey(QChar c);
    // "Dtmf-5.wav", "Dtmf-star.wav", "Dtmf-pound.wav".
    static QString toneFile(QChar key);

private:
    bool entryAllowed() const;
    bool toneAllowed() const;
    bool numberFull() const;
    void refuseLongNumber();
    void sendTone(QChar key);

    PhoneContext& m_context;
};
