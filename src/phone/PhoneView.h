#pragma once

#include <QString>
#include <QUrl>

// The labels of the phone window that the call model writes.
enum class PhoneLabel
{
    Status,     // registration results, "Ready : " + user, the active line's status
    Number,     // the number being entered, or the selected line's number
    PhoneName,  // the contact name a side window put beside the number
    CallTimer,  // the active line's call duration
    Caption,    // the brand header, or the transfer texts
    Internet,   // empty or "! No Internet Access"
    PlayFile,   // the sound file chosen with Play
    Encryption, // "Encrypted" while the active line's call is connected with encrypted media
};

// The buttons of the phone window that the call model enables, checks or relabels. The line buttons
// are addressed by line index instead.
enum class PhoneButton
{
    Call,
    End,
    Hold,
    Transfer,
    Conference,
    AutoAnswer,
    DoNotDisturb,
    Play,
};

// The picture roles of a line button; every line has its own set.
enum class LineButtonImage
{
    Idle, // normal and highlighted pair
    OnHold,
    Incoming,
    Conference, // one picture for both states
};

// The hold button's pictures: its usual pair, or the highlighted picture in both states.
enum class HoldButtonImages
{
    Standard,
    HighlightedOnly,
};

// The window operations the call model needs. The phone window implements them on its widgets;
// the model itself never touches a widget.
class PhoneView
{
public:
    virtual ~PhoneView() = default;

    virtual void setLabelText(PhoneLabel label, const QString& text) = 0;
    virtual QString labelText(PhoneLabel label) const = 0;
    virtual void setLabelVisible(PhoneLabel label, bool visible) = 0;

    virtual void setButtonEnabled(PhoneButton button, bool enabled) = 0;
    virtual void setButtonChecked(PhoneButton button, bool checked) = 0;
    virtual bool isButtonChecked(PhoneButton button) const = 0;
    virtual void setButtonText(PhoneButton button, const QString& text) = 0;
    virtual QString buttonText(PhoneButton button) const = 0;
    virtual void setHoldButtonImages(HoldButtonImages images) = 0;

    // Line buttons, line = 0..5. A button takes the size of its new picture.
    virtual void setLineButtonImage(int line, LineButtonImage image) = 0;
    virtual void setLineButtonToolTip(int line, const QString& toolTip) = 0;
    virtual void setLineChecked(int line, bool checked) = 0;
    virtual bool isLineChecked(int line) const = 0;

    // Shows the dial pad and the buttons around it (recent calls, menu, account, contacts, back).
    virtual void showKeypad() = 0;
    // Gives the keyboard focus to the window's hidden focus sink, so typed keys reach number entry.
    virtual void focusSink() = 0;
    // Hides the recent-calls and contacts windows (before every message box of the phone window).
    virtual void hideSideWindows() = 0;
    // Flashes the window once (an offered call).
    virtual void flashWindow() = 0;
    // Opens a web address in the user's browser.
    virtual void openAddress(const QUrl& address) = 0;
    // Asks the user for a sound file ("*.wav" by default, no filter); empty when cancelled.
    virtual QString chooseSoundFile() = 0;
};
