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
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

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

const char* callStateText(int state)
{
    switch (state) {
    case 1:
        return "Calling...";
    case 2:
        return "Incoming call";
    case 3:
        return "Ringing...";
    case 4:
        return "Answer...";
    case 5:
        return "Connected...";
    default:
        return "Call Ended";
    }
}

} // namespace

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
    return m_outcome;
}

void InterimLoginDialog::login()
{
    if (brandPinField().isEmpty() || userNameField().isEmpty() || passwordField().isEmpty()) {
        showStatus(QStringLiteral("Please fill in every field"));
        return;
    }
    if (m_loginAttempted)
        m_engine.shutdown(); // a repeated attempt starts the engine afresh
    m_loginAttempted = true;
    m_registration.reset();
    showStatus(QStringLiteral("Registering...Please wait"));
    for (QLineEdit* field : {m_brandPin, m_userName, m_password})
        field->setEnabled(false);
    switch (m_setup.runLoginSequence(*this)) {
    case EngineSetup::Outcome::NoReply:
        m_dialog->reject();
        return;
    case EngineSetup::Outcome::Rejected:
        return;
    case EngineSetup::Outcome::Configured:
        break;
    }
    for (int wait = 0; wait < 5 && !m_registration.registered(); ++wait)
        pause(600);
    if (m_registration.registered()) {
        m_dialog->accept();
        return;
    }
    const QString result = registrationText(m_registration.lastStatus());
    showStatus(result.isEmpty() ? QStringLiteral("Request Timeout") : result);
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

InterimPhoneWindow::InterimPhoneWindow(EngineSetup& setup, EngineApi& engine, RegistrationMonitor& registration,
                                       const LoginDialogAccess& loginDialog, HttpClient& http, Prompter& prompter,
                                       BalanceQuerySettings balanceSettings)
    : m_setup(setup),
      m_engine(engine),
      m_registration(registration),
      m_loginDialog(loginDialog),
      m_balance(http, prompter, *this, balanceSettings),
      m_header(new QLabel),
      m_registrationState(new QLabel),
      m_balanceLabel(new QLabel),
      m_callState(new QLabel),
      m_footer(new QLabel),
      m_number(new QLineEdit),
      m_callButton(new QPushButton(QStringLiteral("Call"))),
      m_endButton(new QPushButton(QStringLiteral("End")))
{
    m_window.setWindowTitle(QStringLiteral("Quarn"));
    m_number->setMaxLength(25);
    m_number->setPlaceholderText(QStringLiteral("Number"));
    m_balanceLabel->hide();
    auto* layout = new QVBoxLayout(&m_window);
    for (QLabel* label : {m_header, m_registrationState, m_balanceLabel})
        layout->addWidget(label);
    layout->addWidget(m_number);
    auto* row = new QHBoxLayout;
    row->addWidget(m_callButton);
    row->addWidget(m_endButton);
    layout->addLayout(row);
    layout->addWidget(m_callState);
    layout->addWidget(m_footer);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &m_window, &QDialog::reject);
    QObject::connect(m_callButton, &QPushButton::clicked, &m_window, [this] { call(); });
    QObject::connect(m_endButton, &QPushButton::clicked, &m_window, [this] { end(); });
    QObject::connect(&m_registration, &RegistrationMonitor::statusChanged, &m_window,
                     [this](int status) { showRegistrationState(registrationText(status)); });
}

InterimPhoneWindow::~InterimPhoneWindow() = default;

void InterimPhoneWindow::open(const StartupAccount& account)
{
    m_account = AccountRecord{account.savePassword, account.brandPin, account.userName, account.password};
    m_registeredUser = account.registeredUser;
    m_accountId = account.accountId;
    showRegistrationState(registrationText(m_registration.lastStatus()));
    if (m_setup.runPhoneWindowSequence(*this, m_loginDialog) == EngineSetup::Outcome::Configured && !m_skipBalance)
        m_balance.queryBalance(m_reply.balance, m_account.userName, m_account.password);
}

bool InterimPhoneWindow::autoLoginRegistered() const
{
    return m_registration.registered();
}

void InterimPhoneWindow::exec()
{
    m_window.exec();
    if (m_callId >= 0)
        m_engine.releaseCall(m_callId);
    m_engine.shutdown();
}

void InterimPhoneWindow::close()
{
    m_window.reject();
}

void InterimPhoneWindow::showRegistrationState(const QString& text)
{
    m_registrationState->setText(text);
}

void InterimPhoneWindow::showHeader(const QString& text)
{
    m_header->setText(text);
}

void InterimPhoneWindow::showFooter(const QString& text)
{
    m_footer->setText(text);
}

void InterimPhoneWindow::setBalanceText(const QString& text)
{
    m_balanceLabel->setText(text);
}

void InterimPhoneWindow::showBalance()
{
    m_balanceLabel->show();
}

void InterimPhoneWindow::call()
{
    const QString number = m_number->text().trimmed();
    if (number.isEmpty() || m_callId >= 0)
        return;
    m_callId = m_engine.makeCall(m_accountId, QStringLiteral("sip:") + number + QLatin1Char('@') + m_reply.registrarIp);
}

void InterimPhoneWindow::end()
{
    if (m_callId >= 0)
        m_engine.releaseCall(m_callId);
}

void InterimPhoneWindow::handleEngineEvent(const EngineEvent& event)
{
    if (event.kind == EngineEvent::Kind::CallIncoming) {
        // The stand-in takes one call at a time and answers at once.
        if (m_callId >= 0) {
            m_engine.answerCall(event.callId, 486);
            return;
        }
        m_callId = event.callId;
        m_callState->setText(QStringLiteral("Incoming call from ") + event.callerUri);
        m_engine.answerCall(event.callId, 200);
        return;
    }
    if (event.callId != m_callId)
        return;
    m_callState->setText(QLatin1String(callStateText(event.state)));
    if (event.state == 6)
        m_callId = -1;
}
