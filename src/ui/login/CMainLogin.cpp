/*
 * Connects LoginFlow to a LoginWindow: exec builds the window, wires its brand-pin edits and its
 * Login and close signals to the flow, runs it modally, and passes the result back to the flow.
 * The LoginView methods read and write the window's controls on the flow's behalf, so they
 * dereference m_window and work only while exec is running; before and after it m_window is null.
 */
#include "ui/login/CMainLogin.h"

#include "common/Prompter.h"
#include "enginesetup/LoginStatus.h"
#include "ui/SavePasswordWarning.h"
#include "ui/login/PendingInput.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

CMainLogin::CMainLogin(LoginServices services, PhoneWindowForLogin* reopenedFrom)
    : m_services(services), m_flow(services, reopenedFrom)
{
}

void CMainLogin::prefill(const QString& brandPin, const QString& userName)
{
    m_flow.prefill(brandPin, userName);
}

void CMainLogin::prefill(const AccountRecord& account)
{
    m_flow.prefill(account);
}

std::optional<LoginOutcome> CMainLogin::exec()
{
    // The window lives on the stack for one exec; m_window is cleared right after it returns.
    LoginWindow window;
    m_window = &window;
    QObject::connect(window.brandPin(), &QLineEdit::textChanged, &m_flow, &LoginFlow::brandPinEdited);
    QObject::connect(&window, &LoginWindow::loginRequested, &m_flow, &LoginFlow::login);
    QObject::connect(&window, &LoginWindow::closeRequested, &m_flow, &LoginFlow::close);
    // The drag rule is asked of the flow at each press, so it follows the flow's state as it
    // changes.
    window.setDragAllowed([this] { return m_flow.dragAllowed(); });
    // The flow is told before placement and exec, so it can fill the fields through this view
    // before the window appears.
    m_flow.opened(*this);
    // The warning is wired only when a secrets service is present.
    if (m_services.secrets)
        warnWhenPasswordCannotBeKept(*window.savePassword(), *m_services.secrets,
                                     [this](const QString& text) { m_services.prompter.information(text); });
    window.placeOnScreen();
    const bool confirmed = window.exec() == QDialog::Accepted;
    m_window = nullptr;
    // The flow turns the dialog's accepted or rejected result into the outcome.
    return m_flow.closed(confirmed);
}

QString CMainLogin::brandPin() const
{
    return m_window->brandPin()->text();
}

QString CMainLogin::userName() const
{
    return m_window->userName()->text();
}

QString CMainLogin::password() const
{
    return m_window->password()->text();
}

bool CMainLogin::savePasswordChecked() const
{
    return m_window->savePassword()->isChecked();
}

void CMainLogin::fill(const AccountRecord& account)
{
    m_window->brandPin()->setText(account.brandPin);
    m_window->userName()->setText(account.userName);
    m_window->password()->setText(account.password);
    // The record keeps the flag as a number; any nonzero value checks the box.
    m_window->savePassword()->setChecked(account.savePassword != 0);
}

void CMainLogin::replaceBrandPin(const QString& text)
{
    QLineEdit* field = m_window->brandPin();
    field->setText(text);
    // end(false) puts the cursor after the new text without selecting it.
    field->end(false);
}

void CMainLogin::showStatus(LoginStatus status)
{
    QLabel* label = m_window->status();
    label->setText(loginStatusText(status));
    // Shown at once, also when a blocking step follows.
    label->repaint();
}

void CMainLogin::setFieldsEnabled(bool enabled)
{
    m_window->setFieldsEnabled(enabled);
}

void CMainLogin::showAttemptPicture()
{
    m_window->showAttemptPicture();
}

QPoint CMainLogin::position() const
{
    return m_window->pos();
}

// The global qualifier is needed because this member's name hides the free function.
void CMainLogin::discardPendingInput(int limit)
{
    ::discardPendingInput(m_window, limit);
}

void CMainLogin::finish(bool confirmed)
{
    m_window->finish(confirmed);
}
