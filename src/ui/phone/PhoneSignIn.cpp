// The phone window's account: the engine set-up's reads and writes, the login hand-over, Account Login.
#include "ui/phone/PhoneSignIn.h"

#include "common/EndingNotice.h"
#include "common/Sleeper.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"
#include "phone/ModalGuard.h"
#include "phone/PhoneTexts.h"
#include "ui/ReopenedLoginDialog.h"
#include "ui/controls/CKivLabel.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {
constexpr int kReloginWaitMs = 1500;
} // namespace

void PhoneSignIn::takeOpeningAccount(const AccountRecord& account, const QString& registeredUser, int accountId)
{
    m_account = account;
    m_window.model().session().signIn(registeredUser, accountId);
    showSavePassword();
}

bool PhoneSignIn::runSequence()
{
    // A program on its way out signs in no more.
    if (m_window.services().flags.programEnding)
        return false;
    m_skipBalance = false;
    m_window.exits().engineSetUpAgain();
    const PhoneWindowServices& services = m_window.services();
    return services.setup.runPhoneWindowSequence(*this, services.loginDialog) == EngineSetup::Outcome::Configured;
}

void PhoneSignIn::showSavePassword()
{
    // The account's texts stay in the account: the window's own fields, kept out of view, hold none
    // of them, so that no brand pin, user name or password outlives the dialog that showed it.
    m_window.face().savePasswordBox->setChecked(m_account.savePassword != 0);
}

bool PhoneSignIn::mayOpenAccountLogin()
{
    PhoneContext& context = m_window.model().context();
    if (!context.state.phoneReady) {
        context.showBox(notRegisteredText);
        return false;
    }
    if (m_window.exits().sideWindowBoxOpen() || context.services.modalGuard.isSet())
        return false;
    if (context.state.active().callInProgress()) {
        context.services.view.hideSideWindows();
        if (context.session.internetUp)
            context.showBox(QStringLiteral("Call is in progress"));
        return false;
    }
    return true;
}

void PhoneSignIn::accountLoginCommand()
{
    if (m_window.services().flags.programEnding || !mayOpenAccountLogin())
        return;
    const PhoneWindowServices& services = m_window.services();
    RegistrationFlags& flags = services.flags;
    m_window.view().hideSideWindows();
    std::unique_ptr<ReopenedLoginDialog> dialog =
        services.reloginFactory ? services.reloginFactory->create(*this, m_account) : nullptr;
    flags.reloginPending = true;
    m_window.exits().shutdownEngine();
    flags.autoLoginPending = false;
    flags.autoLoginRegistered = false;
    services.sleeper.sleep(kReloginWaitMs);
    if (!dialog) {
        flags.reloginPending = false;
        return;
    }
    // A way out taken during the wait (a signal, the session's end) ends the command too.
    if (flags.programEnding)
        return;
    if (flags.reloginRejected) {
        dialog->close();
        tellEnding(QStringLiteral("the service refused the account"));
        closePhoneWindow();
        return;
    }
    flags.reloginPending = false;
    m_openLogin = dialog.get();
    const std::optional<AccountRecord> confirmed = dialog->exec();
    m_openLogin = nullptr;
    if (m_window.exits().leaving())
        return;
    // However the dialog ended, an account is registered again (the new one, or the previous one
    // put back): the next way out and the next Account Login must take it away.
    m_window.exits().engineSetUpAgain();
    if (confirmed) {
        m_account = *confirmed;
        showSavePassword();
        m_window.model().showReadyStatus();
    }
}

QWidget* PhoneSignIn::openLoginWindow() const
{
    return m_openLogin ? m_openLogin->window() : nullptr;
}

void PhoneSignIn::showRegistrationState(const QString& text)
{
    m_window.view().setLabelText(PhoneLabel::Status, text);
}

void PhoneSignIn::enableSavePasswordBox()
{
    m_window.face().savePasswordBox->setEnabled(true);
}

void PhoneSignIn::showHeader(const QString& text)
{
    m_window.view().setLabelText(PhoneLabel::Caption, text);
}

void PhoneSignIn::showFooter(const QString& text)
{
    m_window.face().footer->setText(text);
}

void PhoneSignIn::keepReplyValues(const PhoneReplyValues& values)
{
    m_reply = values;
    m_window.model().session().registrarAddress = values.registrarIp;
    m_window.model().session().accountPageAddress = values.myAccounts;
    m_window.model().session().encryptionAsked = values.encryptionAsked;
}

void PhoneSignIn::setRegisteredUser(const QString& userName)
{
    m_window.model().session().registeredUser = userName;
}

void PhoneSignIn::setAccountId(int accountId)
{
    m_window.model().session().accountId = accountId;
}

void PhoneSignIn::hidePhoneWindow()
{
    m_window.hide();
}

void PhoneSignIn::showPhoneWindowAt(const QPoint& topLeft)
{
    m_window.move(topLeft);
    m_window.show();
}

void PhoneSignIn::takeLogin(const AccountRecord& account, const QString& registeredUser, int accountId)
{
    m_account = account;
    showSavePassword();
    m_window.model().session().signIn(registeredUser, accountId);
}

void PhoneSignIn::runPhoneWindowSequenceAndBalance()
{
    if (runSequence() && balanceDue())
        m_window.balance().queryBalance();
}

void PhoneSignIn::runPhoneWindowSequence()
{
    runSequence();
}

void PhoneSignIn::closePhoneWindow()
{
    m_window.exits().saveAndExit();
}

void PhoneSignIn::setInternetUp(bool up)
{
    m_window.model().session().internetUp = up;
}
