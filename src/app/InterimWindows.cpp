/*
 * Builds a temporary login dialog for start-up. Each exec makes fresh widgets, and the Login
 * button runs the engine's login sequence through EngineSetup, then polls the registration
 * monitor. The field getters and status setters act as the login sequence's view of the dialog,
 * and they give empty values while no dialog is shown. takeAccount stores the account that exec
 * returns once the dialog is accepted. registrationText turns a registration status code into the
 * text shown.
 */
#include "app/InterimWindows.h"

#include "app/RegistrationMonitor.h"
#include "engine/EngineApi.h"
#include "enginesetup/EngineSetup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Waits without freezing the window's painting.
void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // User input is held back during the wait, so Login cannot be pressed again mid-wait. Painting
    // and timers still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// 0 means no status yet and gives empty text. Any code not listed shows its number, for example
// 486 gives "Not registered (486)".
QString registrationText(int status)
{
    switch (status) {
    case 0:
        return QString();
    case 200:
        return QStringLiteral("Registered");
    case 401:
    case 403:
        return QStringLiteral("Wrong Username/Password");
    case 404:
        return QStringLiteral("User Not Found");
    case 408:
        return QStringLiteral("Request Timeout");
    default:
        return QStringLiteral("Not registered (%1)").arg(status);
    }
}

InterimLoginDialog::InterimLoginDialog(EngineSetup& setup, EngineApi& engine, RegistrationMonitor& registration)
    : m_setup(setup), m_engine(engine), m_registration(registration)
{
}

void InterimLoginDialog::prefill(const QString& brandPin, const QString& userName)
{
    m_brandPinPrefill = brandPin;
    m_userNamePrefill = userName;
}

std::optional<LoginOutcome> InterimLoginDialog::exec()
{
    QDialog dialog;
    // The dialog lives on the stack. m_dialog and the widget pointers are valid only during exec
    // and are cleared afterwards, so later getter calls return empty values.
    m_dialog = &dialog;
    dialog.setWindowTitle(QStringLiteral("Quarn Login"));
    auto* form = new QFormLayout(&dialog);
    m_brandPin = new QLineEdit(m_brandPinPrefill);
    m_brandPin->setMaxLength(10);
    m_userName = new QLineEdit(m_userNamePrefill);
    m_userName->setMaxLength(40);
    m_password = new QLineEdit;
    m_password->setMaxLength(40);
    m_password->setEchoMode(QLineEdit::Password);
    m_savePassword = new QCheckBox(QStringLiteral("Save Password"));
    m_status = new QLabel;
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    // The accepted signal is never connected, so this button closes nothing itself. Only login()
    // accepts the dialog.
    QPushButton* loginButton = buttons->addButton(QStringLiteral("Login"), QDialogButtonBox::AcceptRole);
    form->addRow(QStringLiteral("Brand Pin"), m_brandPin);
    form->addRow(QStringLiteral("User Name"), m_userName);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(m_savePassword);
    form->addRow(m_status);
    form->addRow(buttons);
    QObject::connect(loginButton, &QPushButton::clicked, &dialog, [this] { login(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    m_dialog = nullptr;
    m_brandPin = m_userName = m_password = nullptr;
    m_savePassword = nullptr;
    m_status = nullptr;
    if (!confirmed)
        return std::nullopt;
    // Holds whatever takeAccount last stored.
    return m_outcome;
}

void InterimLoginDialog::login()
{
    if (brandPinField().isEmpty() || userNameField().isEmpty() || passwordField().isEmpty()) {
        showStatus(QStringLiteral("Please fill in every field"));
        return;
    }
    // A second attempt shuts the engine down so the sequence starts it fresh.
    if (m_loginAttempted)
        m_engine.shutdown(); // a repeated attempt starts the engine afresh
    m_loginAttempted = true;
    // Clears the monitor so a status from an earlier attempt is not read as this one's.
    m_registration.reset();
    showStatus(QStringLiteral("Registering...Please wait"));
    for (QLineEdit* field : {m_brandPin, m_userName, m_password})
        field->setEnabled(false);
    // NoReply closes the dialog as cancelled, so exec returns no outcome. Rejected returns with
    // the dialog still open.
    switch (m_setup.runLoginSequence(*this)) {
    case EngineSetup::Outcome::NoReply:
        m_dialog->reject();
        return;
    case EngineSetup::Outcome::Rejected:
        return;
    case EngineSetup::Outcome::Configured:
        break;
    }
    // Up to five 600 ms pauses: about 3 seconds of waiting for registration after configuring.
    for (int wait = 0; wait < 5 && !m_registration.registered(); ++wait)
        pause(600);
    if (m_registration.registered()) {
        m_dialog->accept();
        return;
    }
    const QString result = registrationText(m_registration.lastStatus());
    // No status at all is shown as a timeout, while 403, for example, shows "Wrong
    // Username/Password".
    showStatus(result.isEmpty() ? QStringLiteral("Request Timeout") : result);
    // The fields are enabled again so the user can correct them and retry.
    enableFields();
}

QString InterimLoginDialog::brandPinField() const
{
    return m_brandPin ? m_brandPin->text() : QString();
}

QString InterimLoginDialog::userNameField() const
{
    return m_userName ? m_userName->text() : QString();
}

QString InterimLoginDialog::passwordField() const
{
    return m_password ? m_password->text() : QString();
}

bool InterimLoginDialog::savePasswordChecked() const
{
    return m_savePassword && m_savePassword->isChecked();
}

void InterimLoginDialog::showStatus(const QString& text)
{
    if (m_status)
        m_status->setText(text);
}

void InterimLoginDialog::enableFields()
{
    for (QLineEdit* field : {m_brandPin, m_userName, m_password}) {
        if (field)
            field->setEnabled(true);
    }
}

void InterimLoginDialog::takeAccount(const AccountRecord& account, const QString& registeredUser)
{
    m_outcome.savePassword = account.savePassword;
    m_outcome.brandPin = account.brandPin;
    m_outcome.userName = account.userName;
    m_outcome.password = account.password;
    m_outcome.registeredUser = registeredUser;
}
