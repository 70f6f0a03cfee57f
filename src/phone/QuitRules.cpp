/*
 * Decides whether Close, Exit or Escape ends the program: each asks for confirmation under the
 * modal guard, and leaving goes through the window unless the active line has an incoming call.
 */
#include "phone/QuitRules.h"

#include "common/Prompter.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneContext.h"
#include "phone/PhoneView.h"

void QuitRules::close()
{
    const CallState& state = m_context.state;
    if (state.phoneReady && state.active().busy()) {
        m_context.showBoxUnlessGuarded(QStringLiteral("Please disconnect call first"));
        return;
    }
    if (m_context.services.modalGuard.isSet() || !askToQuit())
        return;
    // When the phone is not ready, a confirmed close goes no further.
    if (state.phoneReady)
        leaveUnlessOffered();
}

void QuitRules::exit()
{
    if (m_context.state.phoneReady && m_window.sideWindowBoxOpen())
        return;
    close();
}

void QuitRules::escape()
{
    // Unlike close, this checks neither a busy line nor phoneReady first.
    if (m_context.services.modalGuard.isSet() || !askToQuit())
        return;
    leaveUnlessOffered(); // leaving shuts the engine down too, as every way out does
}

bool QuitRules::askToQuit()
{
    m_context.view().hideSideWindows();
    ModalGuard::Hold hold(m_context.services.modalGuard);
    return m_context.services.prompter.confirm(
        QStringLiteral("Are you sure you want to close the Application?"), QStringLiteral("Confirm to Quit"));
}

void QuitRules::leaveUnlessOffered()
{
    // An offered call keeps the program open with a box.
    if (m_context.state.active().incoming())
        m_context.showBox(QStringLiteral("Please Disconnect the call"));
    else
        m_window.saveAndExit();
}
