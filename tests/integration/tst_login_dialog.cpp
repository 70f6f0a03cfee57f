// The login dialog as a subscriber uses it: its own fields and Login button, against the local TLS
// provisioning server, a real Kamailio registrar and the real engine library.
#include "EngineHarness.h"
#include "ProvisioningServerProcess.h"
#include "ScriptedPrompter.h"
#include "TempDataFolder.h"
#include "common/Sleeper.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/PhoneWindowEffects.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "net/CurlHttpClient.h"
#include "provisioning/ProvisioningExchange.h"
#include "ui/login/CMainLogin.h"
#include "ui/login/LoginWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace EngineHarness;

namespace {

// Both the server's accounts at 136 and the dialog's prefill use this pin, which ties the typed
// pin to the members the server returns.
const QString BrandPin = QStringLiteral("1234567890");
const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("alice-secret");

// Records text handed to showMessage instead of showing it, and ignores requests to close the
// window. It is given to the RegistrationStateHandler built at 144.
class NoPhoneWindow : public PhoneWindowEffects
{
public:
    QStringList messages;
    void showMessage(const QString& text) override { messages << text; }
    void closePhoneWindow() override {}
};

// What the user typed and what the dialog showed afterwards.
struct Attempt
{
    QString status;
    // True only when the pin, user-name and password edits are all enabled at the moment of the
    // snapshot.
    bool fieldsEnabled = false;
};

} // namespace

// The registrar, server, HTTP client and setup chain are built once in initTestCase and shared by
// every test. The engine is loaded in init and shut down in cleanup, so each test starts with a
// freshly loaded engine.
class LoginDialogTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment> m_environment;
    std::unique_ptr<Registrar> m_registrar;
    ProvisioningServerProcess m_server;
    std::unique_ptr<EngineLibrary> m_engine;
    std::unique_ptr<CurlHttpClient> m_http;
    ScriptedPrompter m_prompter;
    TempDataFolder m_data;
    std::unique_ptr<ProvisioningExchange> m_exchange;
    // Declared after m_engine, m_exchange and m_data because it is built from them, so it is
    // destroyed before them.
    std::unique_ptr<EngineSetup> m_setup;
    ThreadSleeper m_sleeper;
    RegistrationFlags m_flags;
    NoPhoneWindow m_phoneWindow;
    // Declared after m_flags and m_phoneWindow, which it refers to, so it is destroyed before
    // them; m_route, declared last, goes first.
    std::unique_ptr<RegistrationStateHandler> m_handler;
    std::unique_ptr<EngineCallbacks::RegistrationAttachment> m_route;

    // Builds a new LoginServices over the shared members on each call, so it relies on
    // initTestCase having built every object it dereferences.
    LoginServices services()
    {
        return LoginServices{*m_setup, *m_engine, m_prompter, *m_http,   m_server.httpsUrl(),
                             5000,     m_sleeper, m_flags,    *m_handler};
    }

    static void type(LoginWindow& window, const char* field, const QString& text)
    {
        // Finds the edit by object name. Clearing it first makes the typed text replace prefilled
        // text instead of adding to it, and keyClicks sends real key events, so the field's own
        // handlers run.
        auto* edit = window.findChild<QLineEdit*>(QLatin1String(field));
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Presses Login and lets the attempt run to its end: the window stays live while it waits for
    // the registrar's answer, and the handler's text and field changes arrive queued.
    static void pressLogin(CMainLogin& dialog, LoginWindow& window)
    {
        QTest::mouseClick(window.findChild<QAbstractButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        // Polls for up to 20000 ms, processing events while it waits.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.flow().attemptRunning(), 20000);
        QApplication::processEvents();
    }

    static Attempt shown(LoginWindow& window)
    {
        Attempt attempt;
        attempt.status = window.findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
        attempt.fieldsEnabled = window.findChild<QLineEdit*>(QStringLiteral("brandPinEdit"))->isEnabled() &&
                                window.findChild<QLineEdit*>(QStringLiteral("userNameEdit"))->isEnabled() &&
                                window.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->isEnabled();
        return attempt;
    }

    // Runs the dialog with `steps` on its window; closes it if the steps left it open.
    static std::optional<LoginOutcome> run(CMainLogin& dialog, const std::function<void(LoginWindow&)>& steps)
    {
        // exec blocks in its own event loop, so the steps are queued to run once that loop starts.
        // dialog lives on the caller's stack, so the by-reference capture stays valid throughout.
        QTimer::singleShot(0, [&] {
            steps(*dialog.window());
            // The window may already be gone or hidden after a successful login; finish(false) is
            // called only if it is still shown, so exec always returns.
            if (dialog.window() && dialog.window()->isVisible())
                dialog.window()->finish(false);
        });
        return dialog.exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_environment = std::make_unique<Environment>();
        // The registrar starts first because the members below need its port.
        m_registrar = std::make_unique<Registrar>(m_environment->work() + QStringLiteral("/kamailio"));
        QVERIFY2(m_registrar->start({{Alice, AlicePassword}}), qPrintable(m_registrar->log()));
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // These are the members the server returns for BrandPin; registrarip points the engine at
        // the local registrar.
        const QJsonObject members{
            {QStringLiteral("status"), QStringLiteral("1")},
            {QStringLiteral("registrarip"), QStringLiteral("127.0.0.1:%1").arg(m_registrar->port())},
            {QStringLiteral("ip"), QString()},
            {QStringLiteral("connectiontype"), QStringLiteral("udp")},
            {QStringLiteral("size"), QStringLiteral("6")},
            {QStringLiteral("sprt"), QStringLiteral("0")},
            {QStringLiteral("rereg"), QStringLiteral("60")},
            {QStringLiteral("rtrp"), QStringLiteral("0")},
            {QStringLiteral("keep"), QStringLiteral("30")},
            {QStringLiteral("vpn"), QStringLiteral("off")}};
        m_server.setAccounts(
            QJsonObject{{QStringLiteral("pins"),
                         QJsonObject{{BrandPin, QJsonObject{{QStringLiteral("members"), members}}}}}});

        // Builds the chain in dependency order: the HTTP client trusts the server's CA, the
        // exchange uses that client, the setup joins the engine, the exchange and the data folder,
        // and the route attaches the handler to the engine's registration callbacks.
        m_engine = std::make_unique<EngineLibrary>(enginePath());
        m_http = std::make_unique<CurlHttpClient>(m_server.caFile());
        m_exchange = std::make_unique<ProvisioningExchange>(*m_http, m_prompter, m_server.httpsUrl());
        m_setup = std::make_unique<EngineSetup>(*m_engine, m_prompter, *m_exchange, m_data.folder());
        m_handler = std::make_unique<RegistrationStateHandler>(m_flags, m_phoneWindow);
        m_route = std::make_unique<EngineCallbacks::RegistrationAttachment>(*m_handler);
    }

    void init()
    {
        QVERIFY2(m_engine->load(), qPrintable(m_engine->errorString()));
        // Clearing here lets each test check that only its own attempt raised no prompts.
        m_prompter.shown.clear();
    }

    void cleanup() { m_engine->shutdown(); }

    void cleanupTestCase()
    {
        // Detaches the handler before the registrar and server stop; the other members go when the
        // test object is destroyed.
        m_route.reset();
        m_registrar.reset();
        m_server.stop();
    }

    void aliceSignsIn()
    {
        // Only the pin is prefilled, so both the user name and the password are typed.
        CMainLogin dialog(services());
        dialog.prefill(BrandPin, QString());
        const std::optional<LoginOutcome> outcome = run(dialog, [&](LoginWindow& window) {
            type(window, "userNameEdit", Alice);
            type(window, "passwordEdit", AlicePassword);
            pressLogin(dialog, window);
        });
        QVERIFY(m_prompter.shown.isEmpty());
        QVERIFY(outcome);
        QCOMPARE(outcome->registeredUser, Alice);
        QCOMPARE(outcome->brandPin, BrandPin);
        QVERIFY(dialog.flow().registrationFlags().registered);
        QVERIFY(m_flags.loginDone);
    }

    void aWrongPasswordCanBeCorrected()
    {
        CMainLogin dialog(services());
        // The user name is prefilled, so only the password is typed, twice.
        dialog.prefill(BrandPin, Alice);
        Attempt refused;
        const std::optional<LoginOutcome> outcome = run(dialog, [&](LoginWindow& window) {
            type(window, "passwordEdit", QStringLiteral("not-her-password"));
            pressLogin(dialog, window);
            // The snapshot is taken between the two presses, while the refusal is still on screen.
            refused = shown(window);
            // The next press restarts the engine and signs in.
            type(window, "passwordEdit", AlicePassword);
            pressLogin(dialog, window);
        });
        QCOMPARE(refused.status, QStringLiteral("Wrong Username/Password"));
        QVERIFY(refused.fieldsEnabled);
        QVERIFY(m_prompter.shown.isEmpty());
        QVERIFY(outcome);
        QCOMPARE(outcome->password, AlicePassword);
    }

    void anUnknownUserIsNotFound()
    {
        CMainLogin dialog(services());
        // mallory is not among the registrar's accounts, which hold only alice.
        dialog.prefill(BrandPin, QStringLiteral("mallory"));
        Attempt refused;
        const std::optional<LoginOutcome> outcome = run(dialog, [&](LoginWindow& window) {
            type(window, "passwordEdit", QStringLiteral("whatever"));
            pressLogin(dialog, window);
            // Only one press is made, so run closes the still-open window, and no outcome is
            // expected.
            refused = shown(window);
        });
        QVERIFY(!outcome);
        QCOMPARE(refused.status, QStringLiteral("User Not Found"));
        QVERIFY(refused.fieldsEnabled);
    }
};

int main(int argc, char** argv)
{
    // Runs before QApplication is constructed and receives argc and argv first.
    EngineHarness::enterPrivateNetwork(argc, argv);
    QApplication app(argc, argv);
    LoginDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_login_dialog.moc"
