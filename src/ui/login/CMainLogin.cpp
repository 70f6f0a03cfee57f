#include "ui/login/CMainLogin.h"

#include "common/Prompter.h"
#include "common/Sleeper.h"
#include "engine/EngineApi.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "net/HttpClient.h"
#include "ui/SavePasswordWarning.h"
#include "ui/PhoneWindowForLogin.h"
#include "ui/login/LoginWindow.h"
#include "ui/login/PendingInput.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimerEvent>

#include <utility>

namespace {

const QString wrongAccount = QStringLiteral("Wrong Username/Password");
const QString userNotFound = QStringLiteral("User Not Found");
const QString requestTimeout = QStringLiteral("Request Timeout");
const QString registering = QStringLiteral("Registering...Please wait");

// Characters a user name may not hold, in the order they are looked for.
const QString forbiddenInUserName = QStringLiteral("\\><\":][}|{` @^");

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

CMainLogin::CMainLogin(LoginServices services, PhoneWindowForLogin* reopenedFrom)
    : m_services(services), m_phoneWindow(reopenedFrom)
{
    m_services.registration.attach(*this);
}

CMainLogin::~CMainLogin()
{
    // After this no registration result reaches the object, and no queued window change either.
    m_services.registration.detach(*this);
}

void CMainLogin::prefill(const QString& brandPin, const QString& userName)
{
    m_account = AccountRecord{0, brandPin, userName, QString()};
}

void CMainLogin::prefill(const AccountRecord& account)
{
    m_account = account;
}

std::optional<LoginOutcome> CMainLogin::exec()
{
    LoginWindow window;
    m_window = &window;
    // The dialog whose window opens is the one the engine's results go to.
    m_services.registration.attach(*this);
    open();
    const bool confirmed = window.exec() == QDialog::Accepted;
    killTimer(m_internetTimer);
    m_internetTimer = 0;
    m_window = nullptr;
    if (!confirmed) {
        // Leaving at start-up after an attempt: take the registration away with the engine, so that
        // nothing stays registered once the program has ended.
        if (!reopenedFromPhone() && m_loginAttempted)
            m_services.engine.shutdown();
        return std::nullopt;
    }
    LoginOutcome outcome;
    outcome.savePassword = m_account.savePassword;
    outcome.brandPin = m_account.brandPin;
    outcome.userName = m_account.userName;
    outcome.password = m_account.password;
    outcome.registeredUser = m_registeredUser;
    outcome.accountId = m_accountId;
    return outcome;
}

void CMainLogin::open()
{
    m_services.flags.loginDone = false;
    m_closeHeld = false;
    LoginWindow& window = *m_window;
    connect(window.brandPin(), &QLineEdit::textChanged, this, &CMainLogin::brandPinChanged);
    connect(&window, &LoginWindow::loginRequested, this, &CMainLogin::login);
    connect(&window, &LoginWindow::closeRequested, this, &CMainLogin::close);
    window.setDragAllowed([this] { return !m_flags.registered; });
    window.brandPin()->setText(m_account.brandPin);
    window.userName()->setText(m_account.userName);
    window.password()->setText(m_account.password);
    window.savePassword()->setChecked(m_account.savePassword != 0);
    if (m_services.secrets)
        warnWhenPasswordCannotBeKept(*window.savePassword(), *m_services.secrets,
                                     [this](const QString& text) { m_services.prompter.information(text); });
    if (m_phoneWindow)
        m_phoneWindow->hidePhoneWindow();
    m_internetTimer = startTimer(1000);
    window.placeOnScreen();
}

void CMainLogin::timerEvent(QTimerEvent* event)
{
    // The phone window's flag is written in the opposite sense of its own check, as it always was.
    if (event->timerId() == m_internetTimer && m_phoneWindow)
        m_phoneWindow->setInternetUp(!m_internetReachable);
}

void CMainLogin::brandPinChanged(const QString& text)
{
    qsizetype digits = 0;
    while (digits < text.size() && isDigit(text.at(digits)))
        ++digits;
    showStatus(QString());
    if (digits == text.size())
        return;
    QLineEdit* field = m_window->brandPin();
    field->setText(text.left(digits));
    field->end(false);
    showStatus(QStringLiteral("Please, Enter numerics only"));
}

void CMainLogin::login()
{
    if (!m_window || m_busy)
        return;
    {
        QScopedValueRollback busy(m_busy, true);
        attemptLogin();
    }
    // A close asked for during the attempt applies now, to what the attempt left: whatever it
    // registered is taken away, and a success no longer opens the phone.
    if (std::exchange(m_closeHeld, false))
        close();
}

void CMainLogin::attemptLogin()
{
    m_internetReachable = m_services.http.canConnect(m_services.connectivityUrl, m_services.connectivityTimeoutMs);
    if (!m_internetReachable) {
        m_services.prompter.information(QStringLiteral("Internet is not available!"));
        return;
    }
    discardPendingInput(150);
    if (!m_window)
        return;

    if (brandPinField().isEmpty()) {
        m_services.prompter.information(QStringLiteral("Brand pin must not be blank"));
        enableFields();
        return;
    }
    if (userNameField().isEmpty() || passwordField().isEmpty()) {
        m_services.prompter.information(QStringLiteral("Username/Password must not be blank"));
        enableFields();
        return;
    }
    for (QChar forbidden : forbiddenInUserName) {
        if (userNameField().contains(forbidden)) {
            m_services.prompter.information(QStringLiteral("Invalid Username"));
            return;
        }
    }

    m_window->showAttemptPicture();
    // The engine of an attempt that failed or timed out starts again from scratch.
    const QString shown = statusText();
    if (shown == wrongAccount || shown == userNotFound || shown == requestTimeout || m_attemptDone) {
        m_services.engine.shutdown();
        loadEngineLibrary(m_services.engine, m_services.prompter);
    }
    if (anyFailureFlagSet())
        m_services.engine.shutdown();

    m_loginAttempted = true;
    m_flags.registered = false;
    m_window->setFieldsEnabled(false);
    showStatus(registering);

    const EngineSetup::Outcome outcome = m_services.setup.runLoginSequence(*this);
    if (outcome == EngineSetup::Outcome::NoReply) {
        // The service did not answer: the dialog gives up, and so does a phone window behind it.
        if (m_phoneWindow) {
            m_services.engine.shutdown();
            finish(false);
            m_phoneWindow->closePhoneWindow();
        } else {
            finish(false);
        }
        return;
    }
    if (m_statusCode == QLatin1String("2") || m_statusCode == QLatin1String("0") || m_statusCode == QLatin1String("3"))
        return;
    waitForRegistration();
}

void CMainLogin::waitForRegistration()
{
    for (int wait = 0; wait < 5; ++wait) {
        m_services.sleeper.sleep(600);
        if (m_flags.registered) {
            // The attempt blocked the window: a close the desktop sent meanwhile (Alt+F4) is still
            // queued. It is taken in before the success is handed on, so that it is held and applied
            // to the registration instead of arriving once the dialog has already said yes.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
            if (m_closeHeld)
                return;
            m_account.savePassword = savePasswordChecked() ? 1 : 0;
            m_account.userName = userNameField();
            m_account.password = passwordField();
            m_account.brandPin = brandPinField();
            m_statusCode = QStringLiteral("1");
            if (m_phoneWindow) {
                m_phoneWindow->showPhoneWindowAt(m_window->pos());
                m_phoneWindow->takeLogin(m_account, m_registeredUser, m_accountId);
                m_phoneWindow->runPhoneWindowSequenceAndBalance();
            }
            finish(true);
            m_attemptDone = true;
            discardPendingInput(150);
            return;
        }
        m_statusCode = QStringLiteral("4");
    }
    // No answer in time: the label keeps what the handler last wrote, and the next press starts
    // the engine again.
    m_attemptDone = true;
    discardPendingInput(150);
}

void CMainLogin::close()
{
    if (!m_window)
        return;
    if (m_busy) {
        m_closeHeld = true;
        return;
    }
    QScopedValueRollback busy(m_busy, true);
    if (!m_phoneWindow) {
        finish(false);
        return;
    }
    const QString shown = statusText();
    if (shown == wrongAccount || shown == userNotFound) {
        m_services.engine.shutdown();
        restoreAccount();
    } else if (shown == QLatin1String("Wrong Brand Pin") || shown == QLatin1String("Inactive Brand Pin")) {
        restoreAccount();
    } else if (shown == requestTimeout || shown == registering) {
        m_services.engine.shutdown();
        finish(false);
        m_phoneWindow->closePhoneWindow();
    } else {
        restorePreviousLogin();
    }
}

// The phone window takes its own account back with the reply the dialog kept.
void CMainLogin::restoreAccount()
{
    loadEngineLibrary(m_services.engine, m_services.prompter);
    m_flags.restoringAccount = true;
    m_phoneWindow->runPhoneWindowSequence();
    m_phoneWindow->showPhoneWindowAt(m_window->pos());
    finish(false);
}

// No attempt was made: the phone window's account is logged in again through this dialog.
void CMainLogin::restorePreviousLogin()
{
    loadEngineLibrary(m_services.engine, m_services.prompter);
    m_flags.restoringAccount = true;
    m_flags.registered = false;
    showStatus(QStringLiteral(" "));
    const AccountRecord previous = m_phoneWindow->account();
    m_window->brandPin()->setText(previous.brandPin);
    m_window->userName()->setText(previous.userName);
    m_window->password()->setText(previous.password);
    m_window->savePassword()->setChecked(previous.savePassword != 0);
    m_services.setup.runLoginSequence(*this);
    const QPoint place = m_window->pos();
    m_phoneWindow->showPhoneWindowAt(place);
    m_services.sleeper.sleep(3000);
    if (m_flags.restoreRejected) {
        finish(false);
        m_services.prompter.information(RegistrationStateHandler::accountRefusedText());
        m_phoneWindow->closePhoneWindow();
        return;
    }
    m_phoneWindow->showPhoneWindowAt(place);
    finish(false);
}

void CMainLogin::finish(bool confirmed)
{
    if (m_window)
        m_window->finish(confirmed);
}

QString CMainLogin::statusText() const
{
    return m_window ? m_window->status()->text() : QString();
}

QString CMainLogin::brandPinField() const
{
    return m_window ? m_window->brandPin()->text() : m_account.brandPin;
}

QString CMainLogin::userNameField() const
{
    return m_window ? m_window->userName()->text() : m_account.userName;
}

QString CMainLogin::passwordField() const
{
    return m_window ? m_window->password()->text() : m_account.password;
}

bool CMainLogin::savePasswordChecked() const
{
    return m_window ? m_window->savePassword()->isChecked() : m_account.savePassword != 0;
}

void CMainLogin::showStatus(const QString& text)
{
    if (!m_window)
        return;
    m_window->status()->setText(text);
    // Shown at once, also when a blocking wait follows.
    m_window->status()->repaint();
}

void CMainLogin::enableFields()
{
    if (m_window)
        m_window->setFieldsEnabled(true);
}

bool CMainLogin::allFailureFlagsSet() const
{
    return m_flags.authenticationFailed && m_flags.timedOut && m_flags.notFound;
}

bool CMainLogin::anyFailureFlagSet() const
{
    return m_flags.authenticationFailed || m_flags.timedOut || m_flags.notFound;
}

void CMainLogin::clearFailureFlags()
{
    m_flags.authenticationFailed = false;
    m_flags.timedOut = false;
    m_flags.notFound = false;
}

void CMainLogin::takeAccount(const AccountRecord& account, const QString& registeredUser)
{
    m_account = account;
    m_registeredUser = registeredUser;
}

void CMainLogin::discardPendingInput(int limit)
{
    ::discardPendingInput(m_window, limit);
}
