// Account Login: the checks, the engine's shutdown and the wait, the reopened dialog, the account it
// confirms.
#include "enginesetup/AccountLogin.h"

#include "common/EndingNotice.h"
#include "common/Sleeper.h"
#include "enginesetup/ExitSequence.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/ReopenedLoginDialog.h"
#include "phone/CallModel.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneTexts.h"
#include "phone/PhoneView.h"

namespace {
constexpr int kReloginWaitMs = 1500;
} // namespace

AccountLogin::AccountLogin(CallModel& model, RegistrationFlags& flags, Sleeper& sleeper, ExitSequence& exits,
                           ReopenedLoginDialogFactory* factory, View& view)
    : m_model(model), m_flags(flags), m_sleeper(sleeper), m_exits(exits), m_factory(factory), m_view(view)
{
}

bool AccountLogin::mayOpen()
{
    PhoneContext& context = m_model.context();
    if (!context.state.phoneReady) {
        context.showBox(notRegisteredText);
        return false;
    }
    if (m_exits.sideWindowBoxOpen() || context.services.modalGuard.isSet())
        return false;
    if (context.state.active().callInProgress()) {
        context.view().hideSideWindows();
        if (context.session.internetUp)
            context.showBox(QStringLiteral("Call is in progress"));
        return false;
    }
    return true;
}

void AccountLogin::accountLoginCommand()
{
    if (m_flags.programEnding || !mayOpen())
        return;
    m_model.context().view().hideSideWindows();
    std::unique_ptr<ReopenedLoginDialog> dialog =
        m_factory ? m_factory->create(m_view, m_view.account()) : nullptr;
    m_flags.reloginPending = true;
    m_exits.shutdownEngine();
    m_flags.autoLoginPending = false;
    m_flags.autoLoginRegistered = false;
    m_sleeper.sleep(kReloginWaitMs);
    if (!dialog) {
        m_flags.reloginPending = false;
        return;
    }
    // A way out taken during the wait (a signal, the session's end) ends the command too.
    if (m_flags.programEnding)
        return;
    if (m_flags.reloginRejected) {
        dialog->close();
        tellEnding(QStringLiteral("the service refused the account"));
        m_view.closePhoneWindow();
        return;
    }
    m_flags.reloginPending = false;
    m_openDialog = dialog.get();
    const std::optional<AccountRecord> confirmed = dialog->exec();
    m_openDialog = nullptr;
    if (m_exits.leaving())
        return;
    // However the dialog ended, an account is registered again (the new one, or the previous one
    // put back): the next way out and the next Account Login must take it away.
    m_exits.engineSetUpAgain();
    if (confirmed) {
        m_view.takeAccount(*confirmed);
        m_model.showReadyStatus();
    }
}
