// The phone window's account: the engine set-up's reads and writes, the login hand-over.
#include "ui/phone/PhoneSignIn.h"

#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"
#include "ui/controls/CKivLabel.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QCheckBox>

void PhoneSignIn::takeOpeningAccount(const AccountRecord& account, const QString& registeredUser,
                                     int accountId)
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
    return services.setup.runPhoneWindowSequence(*this, services.loginDialog) ==
           EngineSetup::Outcome::Configured;
}

void PhoneSignIn::showSavePassword()
{
    // The account's texts stay in the account: the window's own fields, kept out of view, hold none
    // of them, so that no brand pin, user name or password outlives the dialog that showed it.
    m_window.face().savePasswordBox->setChecked(m_account.savePassword != 0);
}

void PhoneSignIn::takeAccount(const AccountRecord& account)
{
    m_account = account;
    showSavePassword();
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
