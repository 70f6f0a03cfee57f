// The balance line on the phone window and its query.
#include "ui/phone/PhoneBalance.h"

#include "ui/controls/CKivLabel.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

PhoneBalance::PhoneBalance(CKivSoftPhoneDlg& window)
    : m_window(window),
      m_query(window.services().http, window.services().prompter, *this, window.services().balanceSettings)
{
}

void PhoneBalance::setBalanceText(const QString& text)
{
    // The text changes even while the label is hidden; only showBalance makes it visible.
    m_window.face().balance->setText(text);
}

void PhoneBalance::showBalance()
{
    m_window.face().balance->show();
}

void PhoneBalance::queryBalance()
{
    const AccountRecord account = m_window.signIn().account();
    // The account is read when the query runs, so the current sign-in is used; the balance address
    // comes from the sign-in's provisioning reply.
    m_query.queryBalance(m_window.signIn().reply().balance, account.userName, account.password);
}
