/*
 * Wraps a CMainLogin so it can serve as the reopened login: the constructor prefills it with the
 * phone window's account, exec runs it and turns its outcome into an account record, and the
 * factory builds one for each request.
 */
#include "ui/login/ReopenedMainLogin.h"

ReopenedMainLogin::ReopenedMainLogin(const LoginServices& services, PhoneWindowForLogin& phoneWindow,
                                     const AccountRecord& account)
    : m_dialog(services, &phoneWindow)
{
    m_dialog.prefill(account);
}

std::optional<AccountRecord> ReopenedMainLogin::exec()
{
    const std::optional<LoginOutcome> outcome = m_dialog.exec();
    if (!outcome)
        return std::nullopt;
    // A cancelled dialog gives nullopt; otherwise the outcome's fields go into the record in this
    // order: save flag, brand PIN, user name, password.
    return AccountRecord{outcome->savePassword, outcome->brandPin, outcome->userName, outcome->password};
}

void ReopenedMainLogin::close()
{
    // Never shown: there is no window to close. Destroying the object detaches it.
}

QWidget* ReopenedMainLogin::window() const
{
    return m_dialog.window();
}

std::unique_ptr<ReopenedLoginDialog> MainLoginFactory::create(PhoneWindowForLogin& phoneWindow,
                                                              const AccountRecord& account)
{
    return std::make_unique<ReopenedMainLogin>(m_services, phoneWindow, account);
}
