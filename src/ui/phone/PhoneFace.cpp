// The phone window's controls, made in their places on the skin.
#include "ui/phone/PhoneFace.h"

#include "ui/ControlIds.h"
#include "ui/controls/BitmapSlider.h"
#include "ui/controls/BlackFont.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/CheckPictureButton.h"
#include "ui/controls/SkinButton.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

// Every label is black unless a caller passes another colour; internetRed is given only to the
// internet warning.
const QColor labelBlack(0, 0, 0);
const QColor internetRed(255, 0, 0);

// Creates a label with the window as parent, names it and places it by absolute rectangle. It is
// left-aligned and vertically centred unless the caller asks for another alignment.
CKivLabel* makeLabel(QWidget* window, const char* name, const QRect& place, const QColor& colour = labelBlack,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new CKivLabel(window);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setTextColor(colour);
    label->setAlignment(alignment);
    return label;
}

// The tool tip text is also used as the accessible name, so a screen reader says the word the tool
// tip shows; callers that need a different spoken name set it afterwards, as the dial keys do.
void name(QWidget* widget, const char* objectName, const QString& toolTip)
{
    widget->setObjectName(QLatin1String(objectName));
    widget->setToolTip(toolTip);
    widget->setAccessibleName(toolTip);
}

// Only the position is set here, never a size, so the button keeps whatever size skinButton gives
// it from the picture.
SkinButton* makeSkinned(QWidget* window, int controlId, int picture, const char* objectName,
                        const QString& toolTip, const QPoint& at, const QString& caption = QString())
{
    auto* button = new SkinButton(caption, window);
    button->setControlId(controlId);
    button->move(at);
    skinButton(*button, picture);
    name(button, objectName, toolTip);
    return button;
}

// Check buttons take two picture numbers, the normal look and the highlighted one. Unlike skinned
// buttons they get no control id, and the window wires their toggles itself.
CheckPictureButton* makeCheck(QWidget* window, int normal, int highlighted, const char* objectName,
                              const QString& toolTip, const QPoint& at)
{
    auto* button = new CheckPictureButton(window);
    button->move(at);
    button->setPictures(normal, highlighted);
    name(button, objectName, toolTip);
    return button;
}

// The caption string goes to the button's constructor; the tool tip becomes the spoken name, as
// with the other helpers.
CaptionPictureButton* makeCaptioned(QWidget* window, const char* caption, const char* objectName,
                                    const QString& toolTip, const QPoint& at)
{
    auto* button = new CaptionPictureButton(QLatin1String(caption), window);
    button->move(at);
    name(button, objectName, toolTip);
    return button;
}

// The range is 0 to 65535. An arrow key moves 2048, about 32 steps across the range, and a page
// moves 8192, 8 steps. 32000 is a start just under the middle, kept until the volume logic calls
// setUpSlider and setSliderPosition.
BitmapSlider* makeSlider(QWidget* window, int controlId, int channel, int thumb, const char* objectName,
                         const QString& toolTip, const QRect& place)
{
    auto* slider = new BitmapSlider(Qt::Vertical, window);
    slider->setControlId(controlId);
    slider->setChannelPicture(channel);
    slider->setThumbPicture(thumb);
    slider->setRange(0, 65535);
    slider->setSingleStep(2048);
    slider->setPageStep(8192);
    slider->setGeometry(place);
    slider->setValue(32000);
    name(slider, objectName, toolTip);
    return slider;
}

// The idle pictures of line buttons 1 to 6 (normal, highlighted).
constexpr int lineIdle[6][2] = {{157, 193}, {158, 194}, {159, 195}, {160, 190}, {161, 191}, {156, 192}};

// Dial-pad pictures of keys 1000 to 1011.
constexpr int dialPictures[12] = {279, 273, 283, 276, 275, 281, 280, 274, 278, 318, 284, 277};

} // namespace

// Every control gets the window as parent and fixed coordinates on the face picture. Each pointer
// member is assigned here, before the window wires any clicks.
PhoneFace::PhoneFace(QWidget* window)
{
    using namespace ControlId;

    // The display at the top of the face: rows that never overlap, since during a call with a
    // named contact every one of them has a text.
    caption = makeLabel(window, "captionLabel", QRect(12, 6, 180, 20));
    // Each row starts where the one above ends: 40+16=56 for the internet row, 56+16=72 for the
    // number, 72+24=96 for the name and timer, and 96+15=111 for the balance and encryption.
    status = makeLabel(window, "statusLabel", QRect(16, 40, 240, 16));
    internet = makeLabel(window, "internetLabel", QRect(16, 56, 200, 16), internetRed);
    number = makeLabel(window, "numberLabel", QRect(16, 72, 206, 24));
    // The 24-pixel row holds the larger font of the dialled number.
    number->setFont(blackFont(18));
    phoneName = makeLabel(window, "phoneNameLabel", QRect(16, 96, 150, 15));
    // Shares the name's row: the name covers x 16 to 166 and the timer 176 to 256, right-aligned
    // so that the digits end at the same edge.
    callTimer = makeLabel(window, "callTimerLabel", QRect(176, 96, 80, 15), labelBlack,
                          Qt::AlignRight | Qt::AlignVCenter);
    balance = makeLabel(window, "balanceLabel", QRect(16, 111, 160, 15));
    // Stays hidden until showBalance; the opening hides it again.
    balance->hide();
    // Under the call time: "Encrypted" while the call on the line is.
    encryption = makeLabel(window, "encryptionLabel", QRect(176, 111, 80, 15), labelBlack,
                           Qt::AlignRight | Qt::AlignVCenter);
    footer = makeLabel(window, "footerLabel", QRect(16, 470, 240, 18), labelBlack, Qt::AlignCenter);
    // A screen reader reads each label's text as its name; what the label is for, as its description.
    status->setAccessibleDescription(QStringLiteral("Status"));
    number->setAccessibleDescription(QStringLiteral("Number"));
    callTimer->setAccessibleDescription(QStringLiteral("Call duration"));
    balance->setAccessibleDescription(QStringLiteral("Balance"));
    encryption->setAccessibleDescription(QStringLiteral("Call encryption"));
    playFile = makeLabel(window, "playFileLabel", QRect(300, 0, 100, 16));
    playFile->hide();
    clear = makeCaptioned(window, "cmdclear", "clearButton", QStringLiteral("Clear"), QPoint(228, 72));

    // A one-pixel widget that can take focus by click or Tab, so typed digits reach the window
    // rather than the first button; the window's show and mouse-press handlers return the focus to
    // it through the view.
    focusSink = new QWidget(window);
    focusSink->setObjectName(QStringLiteral("focusSink"));
    focusSink->setGeometry(0, 0, 1, 1);
    focusSink->setFocusPolicy(Qt::StrongFocus);
    // With no text of its own, it needs a name for a screen reader to announce.
    focusSink->setAccessibleName(QStringLiteral("Phone"));

    // Title row
    help = makeSkinned(window, helpButton, 215, "helpButton", QStringLiteral("Help"), QPoint(198, 5));
    // The title buttons stand 24 pixels apart: 198, 222 and 246.
    minimize = makeSkinned(window, minimizeButton, 216, "minimizeButton", QStringLiteral("Minimize"),
                           QPoint(222, 5));
    close = makeSkinned(window, closeButton, 214, "closeButton", QStringLiteral("Close"), QPoint(246, 5));

    // Line buttons: six in a row under the display.
    for (int line = 0; line < 6; ++line) {
        auto* button = makeCheck(window, lineIdle[line][0], lineIdle[line][1], "",
                                 QStringLiteral("Line %1").arg(line + 1), QPoint(6 + line * 44, 134));
        button->setObjectName(QStringLiteral("lineButton%1").arg(line + 1));
        button->setText(QString::number(line + 1));
        // The position in lines is the line number minus one, the index connectControls passes to
        // selectLine.
        lines << button;
    }

    // Mid-call features: one row under the lines.
    hold = makeCheck(window, 211, 206, "holdButton", QStringLiteral("Place call on hold"), QPoint(6, 170));
    // The feature buttons stand 55 pixels apart: 6, 61, 116, 171 and 226.
    transfer = makeCheck(window, 209, 202, "transferButton", QStringLiteral("Transfer"), QPoint(61, 170));
    conference =
        makeCheck(window, 271, 272, "conferenceButton", QStringLiteral("Conference"), QPoint(116, 170));
    // Made with picture numbers 0; the next line gives it its two pictures by name instead.
    autoAnswer = makeCheck(window, 0, 0, "autoAnswerButton", QStringLiteral("Auto answer"), QPoint(171, 170));
    autoAnswer->setPictures(QStringLiteral("AUTOANSWER"), QStringLiteral("AUTOANSWERH"));
    doNotDisturb =
        makeCheck(window, 219, 205, "doNotDisturbButton", QStringLiteral("Do not disturb"), QPoint(226, 170));
    // Built directly, not by makeSkinned: it gets an explicit 40 by 20 rectangle, no picture and
    // no tool tip, and starts hidden.
    play = new SkinButton(QStringLiteral("Play"), window);
    play->setControlId(playButton);
    play->setObjectName(QStringLiteral("playButton"));
    play->setGeometry(300, 20, 40, 20);
    play->hide();

    // Dial pad: three columns, four rows; the volume sliders stand to its right.
    for (int key = 0; key < 12; ++key) {
        // Three columns 70 pixels apart and rows 44 apart: key 4 is column 1, row 1, at (84, 252),
        // and key 11 is column 2, row 3, at (154, 340).
        const QPoint at(14 + (key % 3) * 70, 208 + (key / 3) * 44);
        const QString caption = QString(QLatin1Char(dialKeys[key]));
        // The control id runs on from dialPadFirst, so key 0 is dialPadFirst itself. The key's
        // character is both its caption and, for now, its tool tip.
        auto* button = makeSkinned(window, dialPadFirst + key, dialPictures[key], "", caption, at, caption);
        button->setObjectName(QStringLiteral("dialKey%1").arg(key));
        // The tool tip is cleared, so the keys show none, while the spoken name stays the key's
        // character.
        button->setToolTip(QString());
        button->setAccessibleName(caption);
        dialPad << button;
    }
    // The two sliders stand side by side, each 22 wide, from y 208 to 346; the mute buttons sit
    // just under them at 350. The helper takes the channel picture before the thumb.
    micSlider = makeSlider(window, ControlId::micSlider, 148, 147, "micSlider", QStringLiteral("Mic"),
                           QRect(224, 208, 22, 138));
    speakerSlider = makeSlider(window, ControlId::speakerSlider, 290, 299, "speakerSlider",
                               QStringLiteral("Volume"), QRect(246, 208, 22, 138));
    // FaceVolumeView later changes these buttons' pictures and tool tips for the mute state.
    micMute =
        makeSkinned(window, micMuteButton, 375, "micMuteButton", QStringLiteral("mute"), QPoint(224, 350));
    speakerMute = makeSkinned(window, speakerMuteButton, 377, "speakerMuteButton",
                              QStringLiteral("Speaker off"), QPoint(247, 350));

    // Back, call and end.
    back = makeSkinned(window, backButton, 264, "backButton", QStringLiteral("Back"), QPoint(10, 388));
    // Call and end share the row with back, slightly higher at y 383.
    call = makeCaptioned(window, "cmdcall", "callButton", QStringLiteral("Dial"), QPoint(56, 383));
    end = makeCaptioned(window, "cmdend", "endButton", QStringLiteral("Hang Up"), QPoint(162, 383));

    // Bottom row: the side windows, the menu and the account page.
    showRecentCalls = makeSkinned(window, showRecentCallsButton, 220, "showRecentCallsButton",
                                  QStringLiteral("Show recent calls"), QPoint(8, 430));
    recentCalls = makeSkinned(window, recentCallsButton, 260, "recentCallsButton",
                              QStringLiteral("Recent Calls"), QPoint(32, 430));
    menu = makeSkinned(window, menuButton, 309, "menuButton", QStringLiteral("Settings"), QPoint(86, 430));
    account =
        makeSkinned(window, accountButton, 298, "accountButton", QStringLiteral("Account"), QPoint(140, 430));
    contacts = makeSkinned(window, contactsButton, 315, "contactsButton", QStringLiteral("Contacts"),
                           QPoint(194, 430));
    showContacts = makeSkinned(window, showContactsButton, 179, "showContactsButton",
                               QStringLiteral("Show contacts"), QPoint(244, 430));

    // The account the window works with, out of view.
    brandPinField = new QLineEdit(window);
    brandPinField->setObjectName(QStringLiteral("brandPinField"));
    userNameField = new QLineEdit(window);
    userNameField->setObjectName(QStringLiteral("userNameField"));
    passwordField = new QLineEdit(window);
    passwordField->setObjectName(QStringLiteral("passwordField"));
    // Typed text shows as dots if the field is ever shown.
    passwordField->setEchoMode(QLineEdit::Password);
    savePasswordBox = new QCheckBox(QStringLiteral("Save Password"), window);
    savePasswordBox->setObjectName(QStringLiteral("savePasswordBox"));
    for (QWidget* field : {static_cast<QWidget*>(brandPinField), static_cast<QWidget*>(userNameField),
                           static_cast<QWidget*>(passwordField), static_cast<QWidget*>(savePasswordBox)})
        field->hide();
}
