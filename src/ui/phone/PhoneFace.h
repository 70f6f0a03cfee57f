#pragma once

#include <QList>

class BitmapSlider;
class CaptionPictureButton;
class CheckPictureButton;
class CKivLabel;
class QCheckBox;
class QLineEdit;
class QWidget;
class SkinButton;

// The phone window's controls, made on the window in their places on the skin. Every control has
// its role as objectName and its tool-tip as accessible name. The line buttons and the hold,
// transfer, conference, auto-answer and do-not-disturb buttons are on the face, in two rows under
// the display, so every call operation can be reached with the mouse.
struct PhoneFace
{
    explicit PhoneFace(QWidget* window);

    // Labels
    CKivLabel* status;
    CKivLabel* number;
    CKivLabel* phoneName;
    CKivLabel* callTimer;
    CKivLabel* caption;
    CKivLabel* footer;
    CKivLabel* internet;
    CKivLabel* balance;
    CKivLabel* playFile; // kept out of view, as the play button
    CKivLabel* encryption;
    QWidget* focusSink;

    // Buttons
    QList<SkinButton*> dialPad; // 1 2 3 4 5 6 7 8 9 * 0 #
    CaptionPictureButton* call;
    CaptionPictureButton* end;
    CaptionPictureButton* clear;
    SkinButton* back;
    QList<CheckPictureButton*> lines;
    CheckPictureButton* hold;
    CheckPictureButton* transfer;
    CheckPictureButton* conference;
    CheckPictureButton* autoAnswer;
    CheckPictureButton* doNotDisturb;
    SkinButton* play;
    SkinButton* minimize;
    SkinButton* close;
    SkinButton* help;
    SkinButton* recentCalls;
    SkinButton* contacts;
    SkinButton* showRecentCalls; // "<<"
    SkinButton* showContacts;    // ">>"
    SkinButton* account;
    SkinButton* menu;

    // Volume
    BitmapSlider* micSlider;
    BitmapSlider* speakerSlider;
    SkinButton* micMute;
    SkinButton* speakerMute;

    // The account fields, kept on the window but out of view and empty
    QLineEdit* brandPinField;
    QLineEdit* userNameField;
    QLineEdit* passwordField;
    QCheckBox* savePasswordBox;

    static constexpr char dialKeys[] = "123456789*0#";
};
