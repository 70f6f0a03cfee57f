#pragma once

#include "engine/EngineCallbacks.h"
#include "enginesetup/LoginDialogFlags.h"
#include "enginesetup/LoginStatus.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <optional>
#include <vector>

class LoginDialogTarget;
class PhoneWindowEffects;
struct RegistrationFlags;

// Turns every registration result of the engine into the phone window's flags, the current login
// dialog's flags, texts and fields, and the phone window's message boxes.
//
// The flags are written at once on the engine's thread. Everything that touches a window is queued
// to the window thread, and reaches a dialog only if that dialog is still attached when it runs.
//
// Dialogs are attached when they are built and detached before they are destroyed. The dialog
// attached last is the current one; detaching it returns the handler to the one attached before it
// (the start-up dialog, which lives for the whole run). With no dialog at all the flags of the
// phone window are still kept and nothing fails.
class RegistrationStateHandler : public QObject, public RegistrationStateSink
{
    Q_OBJECT

public:
    RegistrationStateHandler(RegistrationFlags& flags, PhoneWindowEffects& phoneWindow);
    ~RegistrationStateHandler() override;

    // Window thread.
    void attach(LoginDialogTarget& dialog);
    void detach(LoginDialogTarget& dialog);
    LoginDialogTarget* currentDialog() const;

    // Engine thread (or any thread). Returns at once; never waits for the window thread.
    void onRegistrationState(int sipStatus) override;

    static QString accountRefusedText();

private:
    // The window changes one result asks for.
    struct Effects
    {
        std::optional<LoginStatus> status; // none leaves the status label alone
        bool enableFields = false;         // the attempt was answered with a refusal
        bool registered = false;           // the attempt was answered with a success
        int discardInput = 0;
        QString message; // a phone window message box when not empty
        bool closePhoneWindow = false;
    };

    Effects refused(LoginDialogFlags& dialog);
    bool isAttached(const LoginDialogTarget* dialog) const;
    void apply(LoginDialogTarget* dialog, const Effects& effects);

    RegistrationFlags& m_flags;
    PhoneWindowEffects& m_phoneWindow;
    mutable std::mutex m_mutex; // guards m_dialogs against a result arriving during attach or detach
    std::vector<LoginDialogTarget*> m_dialogs;
    LoginDialogFlags m_noDialog; // written when no dialog is attached
};
