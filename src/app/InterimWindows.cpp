#include "app/InterimWindows.h"

#include "engine/EngineApi.h"
#include "common/Prompter.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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

InterimPhoneWindow::InterimPhoneWindow(EngineSetup& setup, EngineApi& engine, RegistrationFlags& flags,
                                       const LoginDialogAccess& loginDialog, HttpClient& http, Prompter& prompter,
                                       BalanceQuerySettings balanceSettings)
    : m_setup(setup),
      m_engine(engine),
      m_flags(flags),
      m_loginDialog(loginDialog),
      m_prompter(prompter),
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
}

InterimPhoneWindow::~InterimPhoneWindow() = default;

void InterimPhoneWindow::open(const StartupAccount& account)
{
    m_account = AccountRecord{account.savePassword, account.brandPin, account.userName, account.password};
    m_registeredUser = account.registeredUser;
    m_accountId = account.accountId;
    m_flags.autoLoginPending = account.autoLoginPending;
    m_flags.loginDone = true;
    if (!account.autoLoginPending)
        showRegistrationState(QStringLiteral("Ready : ") + m_registeredUser);
    if (m_setup.runPhoneWindowSequence(*this, m_loginDialog) == EngineSetup::Outcome::Configured && !m_skipBalance)
        m_balance.queryBalance(m_reply.balance, m_account.userName, m_account.password);
}

bool InterimPhoneWindow::autoLoginRegistered() const
{
    return m_flags.autoLoginRegistered;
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

void InterimPhoneWindow::showMessage(const QString& text)
{
    m_prompter.information(text);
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
