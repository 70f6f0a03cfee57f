#include "enginesetup/RegistrationStateHandler.h"

#include "enginesetup/LoginDialogTarget.h"
#include "enginesetup/PhoneWindowEffects.h"
#include "enginesetup/RegistrationFlags.h"

#include <algorithm>

RegistrationStateHandler::RegistrationStateHandler(RegistrationFlags& flags, PhoneWindowEffects& phoneWindow)
    : m_flags(flags), m_phoneWindow(phoneWindow)
{
}

RegistrationStateHandler::~RegistrationStateHandler() = default;

QString RegistrationStateHandler::accountRefusedText()
{
    return QStringLiteral("Wrong Username/Password \nPlease contact support team");
}

void RegistrationStateHandler::attach(LoginDialogTarget& dialog)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_dialogs, &dialog);
    m_dialogs.push_back(&dialog);
}

void RegistrationStateHandler::detach(LoginDialogTarget& dialog)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_dialogs, &dialog);
}

LoginDialogTarget* RegistrationStateHandler::currentDialog() const
{
    std::lock_guard lock(m_mutex);
    return m_dialogs.empty() ? nullptr : m_dialogs.back();
}

bool RegistrationStateHandler::isAttached(const LoginDialogTarget* dialog) const
{
    std::lock_guard lock(m_mutex);
    return std::find(m_dialogs.begin(), m_dialogs.end(), dialog) != m_dialogs.end();
}

void RegistrationStateHandler::onRegistrationState(int sipStatus)
{
    Effects effects;
    LoginDialogTarget* dialog = nullptr;
    {
        // Held while the dialog's flags are written: a dialog being detached waits for this.
        std::lock_guard lock(m_mutex);
        dialog = m_dialogs.empty() ? nullptr : m_dialogs.back();
        LoginDialogFlags& state = dialog ? dialog->registrationFlags() : m_noDialog;
        switch (sipStatus) {
        case 200:
            m_flags.loginDone = true;
            state.registered = true;
            if (m_flags.autoLoginPending)
                m_flags.autoLoginRegistered = true;
            effects.discardInput = 150;
            effects.registered = true;
            break;
        case 401:
        case 403:
            effects = refused(state);
            break;
        case 404:
            state.registered = false;
            effects.status = LoginStatus::UserNotFound;
            state.notFound = true;
            effects.enableFields = true;
            effects.discardInput = 50;
            break;
        case 408:
            // A refresh that times out after a success changes nothing.
            if (state.registered)
                break;
            effects.status = LoginStatus::RequestTimeout;
            state.timedOut = true;
            effects.enableFields = true;
            effects.discardInput = 150;
            if (m_flags.autoLoginPending)
                m_flags.autoLoginRegistered = false;
            break;
        case 503:
            if (state.registered) {
                effects.message = QStringLiteral("Connection is lost");
                break;
            }
            state.notFound = true;
            effects.enableFields = true;
            effects.discardInput = 50;
            break;
        default:
            effects.discardInput = 300;
            break;
        }
    }
    QMetaObject::invokeMethod(
        this, [this, dialog, effects] { apply(dialog, effects); }, Qt::QueuedConnection);
}

RegistrationStateHandler::Effects RegistrationStateHandler::refused(LoginDialogFlags& dialog)
{
    Effects effects;
    if (m_flags.loginDone) {
        // The phone window is in service with an account the service no longer accepts.
        effects.message = accountRefusedText();
        effects.closePhoneWindow = true;
        return effects;
    }
    if (m_flags.autoLoginPending) {
        // The opening's check gives the automatic login up; a later refresh refused after it
        // registered says nothing here.
        if (!m_flags.autoLoginRegistered)
            effects.message = accountRefusedText();
    } else if (dialog.restoringAccount) {
        dialog.restoreRejected = true;
    } else if (m_flags.reloginPending) {
        effects.message = accountRefusedText();
        m_flags.reloginRejected = true;
    } else {
        dialog.registered = false;
        effects.status = LoginStatus::WrongAccount;
        dialog.authenticationFailed = true;
        effects.enableFields = true;
    }
    effects.discardInput = 150;
    return effects;
}

void RegistrationStateHandler::apply(LoginDialogTarget* dialog, const Effects& effects)
{
    // An answer that comes once the program has begun to end (the un-REGISTER of the shutdown, a
    // refresh under way) opens no box, closes nothing again and lets no dialog carry on signing in.
    if (m_flags.programEnding)
        return;
    if (dialog && isAttached(dialog)) {
        if (effects.status)
            dialog->showStatus(*effects.status);
        if (effects.enableFields)
            dialog->enableFields();
        if (effects.discardInput > 0)
            dialog->discardPendingInput(effects.discardInput);
        // Last: a dialog that waited for this answer may close now. (Discarding input ran the event
        // loop: the dialog is looked for again.)
        if ((effects.registered || effects.enableFields) && isAttached(dialog))
            dialog->registrationAnswered(effects.registered);
    }
    if (!effects.message.isEmpty())
        m_phoneWindow.showMessage(effects.message);
    if (effects.closePhoneWindow)
        m_phoneWindow.closePhoneWindow();
}
