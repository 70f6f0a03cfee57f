#include "enginesetup/LoginFlow.h"

#include "common/EndingNotice.h"
#include "common/Prompter.h"
#include "common/Sleeper.h"
#include "engine/EngineApi.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/LoginView.h"
#include "enginesetup/PhoneWindowForLogin.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "net/HttpClient.h"

#include <QScopedValueRollback>
#include <QTimerEvent>

#include <utility>

namespace {

// Characters a user name may not hold, in the order they are looked for.
const QString forbiddenInUserName = QStringLiteral("\\><\":][}|{` @^");

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

LoginFlow::LoginFlow(LoginServices services, PhoneWindowForLogin* reopenedFrom)
    : m_services(services), m_phoneWindow(reopenedFrom),
      m_ticker(services.registrationWait ? *services.registrationWait : m_ownTicker)
{
    m_services.registration.attach(*this);
}

LoginFlow::~LoginFlow()
{
    if (m_waiting)
        m_ticker.stop();
    // After this no registration result reaches the object, and no queued window change either.
    m_services.registration.detach(*this);
}

void LoginFlow::prefill(const QString& brandPin, const QString& userName)
{
    m_account = AccountRecord{0, brandPin, userName, QString()};
}

void LoginFlow::prefill(const AccountRecord& account)
{
    m_account = account;
}

void LoginFlow::opened(LoginView& view)
{
    m_view = &view;
    m_status = LoginStatus::None;
    m_closeHeld = false;
    m_finished = false;
    // The dialog whose window opens is the one the engine's results go to.
    m_services.registration.attach(*this);
    m_services.flags.loginDone = false;
    view.fill(m_account);
    if (m_phoneWindow)
        m_phoneWindow->hidePhoneWindow();
    m_internetTimer = startTimer(1000);
}

std::optional<LoginOutcome> LoginFlow::closed(bool confirmed)
{
    killTimer(m_internetTimer);
    m_internetTimer = 0;
    // Ended from outside during the wait (the session ends): the attempt goes with the window.
    if (m_waiting) {
        stopWaiting();
        m_attemptDone = true;
        m_busy = false;
    }
    m_view = nullptr;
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

void LoginFlow::timerEvent(QTimerEvent* event)
{
    // The phone window's flag is written in the opposite sense of its own check, as it always was.
    if (event->timerId() == m_internetTimer && m_phoneWindow)
        m_phoneWindow->setInternetUp(!m_internetReachable);
}

void LoginFlow::brandPinEdited(const QString& text)
{
    qsizetype digits = 0;
    while (digits < text.size() && isDigit(text.at(digits)))
        ++digits;
    showStatus(LoginStatus::None);
    if (digits == text.size() || !m_view)
        return;
    m_view->replaceBrandPin(text.left(digits));
    showStatus(LoginStatus::NumericsOnly);
}

void LoginFlow::login()
{
    if (!m_view || m_busy || m_finished || programEnding())
        return;
    m_busy = true;
    if (!attemptLogin())
        endAttempt();
}

// The attempt is over: a close asked for during it applies now, to what the attempt left.
void LoginFlow::endAttempt()
{
    m_busy = false;
    if (std::exchange(m_closeHeld, false))
        close();
}

// The Login steps up to the wait. True when the wait has begun (the attempt goes on), false when the
// attempt ended here.
bool LoginFlow::attemptLogin()
{
    m_internetReachable =
        m_services.http.canConnect(m_services.connectivityUrl, m_services.connectivityTimeoutMs);
    if (!m_internetReachable) {
        m_services.prompter.information(QStringLiteral("Internet is not available!"));
        return false;
    }
    discardPendingInput(150);
    if (!m_view)
        return false;

    if (brandPinField().isEmpty()) {
        m_services.prompter.information(QStringLiteral("Brand pin must not be blank"));
        enableFields();
        return false;
    }
    if (userNameField().isEmpty() || passwordField().isEmpty()) {
        m_services.prompter.information(QStringLiteral("Username/Password must not be blank"));
        enableFields();
        return false;
    }
    for (QChar forbidden : forbiddenInUserName) {
        if (userNameField().contains(forbidden)) {
            m_services.prompter.information(QStringLiteral("Invalid Username"));
            return false;
        }
    }

    m_view->showAttemptPicture();
    // The engine of an attempt that failed or timed out starts again from scratch.
    if (m_status == LoginStatus::WrongAccount || m_status == LoginStatus::UserNotFound ||
        m_status == LoginStatus::RequestTimeout || m_attemptDone) {
        m_services.engine.shutdown();
        loadEngineLibrary(m_services.engine, m_services.prompter);
    }
    if (anyFailureFlagSet())
        m_services.engine.shutdown();

    m_loginAttempted = true;
    m_flags.registered = false;
    m_view->setFieldsEnabled(false);
    showStatus(LoginStatus::Registering);

    const EngineSetup::Outcome outcome = m_services.setup.runLoginSequence(*this);
    if (programEnding()) {
        leaveForTheEnd();
        return false;
    }
    if (outcome == EngineSetup::Outcome::NoReply) {
        // The service did not answer: the dialog gives up, and so does a phone window behind it.
        if (m_phoneWindow)
            m_services.engine.shutdown();
        finish(false);
        if (m_phoneWindow) {
            tellEnding(QStringLiteral("the provisioning server did not answer the sign-in"));
            m_phoneWindow->closePhoneWindow();
        }
        return false;
    }
    if (m_statusCode == QLatin1String("2") || m_statusCode == QLatin1String("0") ||
        m_statusCode == QLatin1String("3"))
        return false;
    if (!m_view)
        return false;

    // The answer comes from the registration-state handler (registrationAnswered); the ticks give
    // up after the last try. The window stays live meanwhile.
    m_waiting = true;
    m_waits = 0;
    // A close asked for during the blocking steps applies now that they are over.
    if (std::exchange(m_closeHeld, false)) {
        close();
        return true;
    }
    m_ticker.start(kRegistrationWaitMs, [this] { waitTick(); });
    return true;
}

void LoginFlow::waitTick()
{
    if (!m_waiting)
        return;
    if (programEnding()) {
        giveUpForTheEnd();
        return;
    }
    if (m_flags.registered) {
        succeeded();
        return;
    }
    m_statusCode = QStringLiteral("4");
    if (++m_waits < kRegistrationWaits)
        return;
    // No answer in time: the status keeps what the handler last wrote, and the next press starts
    // the engine again.
    stopWaiting();
    m_attemptDone = true;
    discardPendingInput(150);
    endAttempt();
}

void LoginFlow::registrationAnswered(bool registered)
{
    if (!m_waiting)
        return;
    if (programEnding()) {
        giveUpForTheEnd();
        return;
    }
    if (registered && m_flags.registered) {
        succeeded();
        return;
    }
    if (registered)
        return;
    // Refused: the fields are enabled for the next try, which starts the engine again.
    stopWaiting();
    m_statusCode = QStringLiteral("4");
    m_attemptDone = true;
    endAttempt();
}

void LoginFlow::succeeded()
{
    stopWaiting();
    m_account.savePassword = savePasswordChecked() ? 1 : 0;
    m_account.userName = userNameField();
    m_account.password = passwordField();
    m_account.brandPin = brandPinField();
    m_statusCode = QStringLiteral("1");
    if (m_phoneWindow && m_view) {
        m_phoneWindow->showPhoneWindowAt(m_view->position());
        m_phoneWindow->takeLogin(m_account, m_registeredUser, m_accountId);
        m_phoneWindow->runPhoneWindowSequenceAndBalance();
    }
    finish(true);
    m_attemptDone = true;
    discardPendingInput(150);
    endAttempt();
}

// The program ends while the attempt waits for its answer: the attempt ends unanswered and the
// dialog goes, whatever the answer was.
void LoginFlow::giveUpForTheEnd()
{
    stopWaiting();
    m_attemptDone = true;
    finish(false);
    endAttempt();
}

// The program began to end during a blocking step (a box of the sequence let the way out through):
// whatever the step registered goes with the engine, and the dialog goes.
void LoginFlow::leaveForTheEnd()
{
    m_services.engine.shutdown();
    finish(false);
}

bool LoginFlow::programEnding() const
{
    return m_services.flags.programEnding;
}

void LoginFlow::stopWaiting()
{
    m_waiting = false;
    m_ticker.stop();
}

void LoginFlow::close()
{
    // Once the dialog has given its answer, the window only has to go: a late Login or close
    // changes nothing.
    if (!m_view || m_finished)
        return;
    if (m_waiting) {
        // Closed while waiting for the answer: the attempt ends here, unanswered.
        stopWaiting();
        m_statusCode = QStringLiteral("4");
        m_attemptDone = true;
        m_busy = false;
    } else if (m_busy) {
        m_closeHeld = true;
        return;
    }
    QScopedValueRollback busy(m_busy, true);
    // On the way out the dialog only goes: putting the previous account back would sign in again
    // (a provisioning exchange, an engine start, a registration and a wait) in a program that ends.
    if (!m_phoneWindow || programEnding()) {
        finish(false);
        return;
    }
    switch (m_status) {
    case LoginStatus::WrongAccount:
    case LoginStatus::UserNotFound:
        m_services.engine.shutdown();
        restoreAccount();
        break;
    case LoginStatus::WrongBrandPin:
    case LoginStatus::InactiveBrandPin:
        restoreAccount();
        break;
    case LoginStatus::RequestTimeout:
    case LoginStatus::Registering:
        m_services.engine.shutdown();
        finish(false);
        m_phoneWindow->closePhoneWindow();
        break;
    default:
        restorePreviousLogin();
        break;
    }
}

// The phone window takes its own account back with the reply the dialog kept.
void LoginFlow::restoreAccount()
{
    loadEngineLibrary(m_services.engine, m_services.prompter);
    m_flags.restoringAccount = true;
    m_phoneWindow->runPhoneWindowSequence();
    if (m_view)
        m_phoneWindow->showPhoneWindowAt(m_view->position());
    finish(false);
}

// No attempt was made: the phone window's account is logged in again through this dialog.
void LoginFlow::restorePreviousLogin()
{
    loadEngineLibrary(m_services.engine, m_services.prompter);
    m_flags.restoringAccount = true;
    m_flags.registered = false;
    showStatus(LoginStatus::Restoring);
    if (m_view)
        m_view->fill(m_phoneWindow->account());
    m_services.setup.runLoginSequence(*this);
    if (programEnding()) {
        leaveForTheEnd();
        return;
    }
    if (!m_view)
        return;
    const QPoint place = m_view->position();
    m_phoneWindow->showPhoneWindowAt(place);
    m_services.sleeper.sleep(3000);
    if (programEnding()) {
        leaveForTheEnd();
        return;
    }
    if (m_flags.restoreRejected) {
        finish(false);
        m_services.prompter.information(RegistrationStateHandler::accountRefusedText());
        tellEnding(QStringLiteral("the service refused the account"));
        m_phoneWindow->closePhoneWindow();
        return;
    }
    m_phoneWindow->showPhoneWindowAt(place);
    finish(false);
}

void LoginFlow::finish(bool confirmed)
{
    if (!m_view)
        return;
    m_finished = true;
    m_view->finish(confirmed);
}

QString LoginFlow::brandPinField() const
{
    return m_view ? m_view->brandPin() : m_account.brandPin;
}

QString LoginFlow::userNameField() const
{
    return m_view ? m_view->userName() : m_account.userName;
}

QString LoginFlow::passwordField() const
{
    return m_view ? m_view->password() : m_account.password;
}

bool LoginFlow::savePasswordChecked() const
{
    return m_view ? m_view->savePasswordChecked() : m_account.savePassword != 0;
}

void LoginFlow::showStatus(LoginStatus status)
{
    if (!m_view)
        return;
    m_status = status;
    m_view->showStatus(status);
}

void LoginFlow::enableFields()
{
    if (m_view)
        m_view->setFieldsEnabled(true);
}

bool LoginFlow::allFailureFlagsSet() const
{
    return m_flags.authenticationFailed && m_flags.timedOut && m_flags.notFound;
}

bool LoginFlow::anyFailureFlagSet() const
{
    return m_flags.authenticationFailed || m_flags.timedOut || m_flags.notFound;
}

void LoginFlow::clearFailureFlags()
{
    m_flags.authenticationFailed = false;
    m_flags.timedOut = false;
    m_flags.notFound = false;
}

void LoginFlow::takeAccount(const AccountRecord& account, const QString& registeredUser)
{
    m_account = account;
    m_registeredUser = registeredUser;
}

void LoginFlow::discardPendingInput(int limit)
{
    if (m_view)
        m_view->discardPendingInput(limit);
}
