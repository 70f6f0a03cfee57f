#include "app/CKivSoftPhoneApp.h"

#include "app/SingleInstance.h"
#include "common/EndingNotice.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/StartupWindows.h"
#include "storage/AccountFile.h"
#include "storage/DataFolder.h"

#include <QTimer>

CKivSoftPhoneApp::CKivSoftPhoneApp(StartupServices services) : m_services(std::move(services)) {}

CKivSoftPhoneApp::~CKivSoftPhoneApp() = default;

void CKivSoftPhoneApp::adoptInstance(std::unique_ptr<SingleInstance> acquired)
{
    m_instance = std::move(acquired);
}

bool CKivSoftPhoneApp::initInstance()
{
    if (!m_instance) {
        m_instance = std::make_unique<SingleInstance>(m_services.runtimeFolder);
        if (!m_instance->acquire()) {
            m_instance.reset();
            m_ending = Ending::SecondInstance;
            return false;
        }
    }
    if (m_instanceLockTaken)
        m_instanceLockTaken();

    AccountRecord account;
    if (m_services.dataFolder.ensure())
        account = readAccountFile(m_services.dataFolder, m_services.secrets);

    StartupAccount opening;
    if (account.savePassword != 0) {
        opening.savePassword = account.savePassword;
        opening.brandPin = account.brandPin;
        opening.userName = account.userName;
        opening.password = account.password;
        opening.autoLoginPending = true;
        // Before the window opens: its opening registers, and the first 200 must count as this
        // automatic login's.
        m_services.flags.autoLoginRegistered = false;
        m_services.flags.autoLoginPending = true;
    } else {
        // A saved account's engine loads once the phone window is on screen (its sign-in does it).
        loadEngineLibrary(m_services.engine, m_services.prompter);
        m_services.loginDialog.prefill(account.brandPin, account.userName);
        const std::optional<LoginOutcome> login = m_services.loginDialog.exec();
        if (!login) {
            m_ending = Ending::LoginCancelled;
            return false;
        }
        static_cast<LoginOutcome&>(opening) = *login;
    }

    m_ending = Ending::PhoneWindowClosed;
    StartupPhoneWindow& window = m_services.phoneWindow;
    window.open(opening);
    QTimer autoLoginCheck;
    // The account did not register in time: forget the automatic login so that the next start
    // shows the login dialog, prefilled.
    const auto forgetAutomaticLogin = [&] {
        AccountRecord fallback{0, opening.brandPin, opening.userName, opening.password};
        writeAccountFile(m_services.dataFolder, fallback, m_services.secrets);
        m_ending = Ending::AutoLoginNotRegistered;
    };
    if (opening.autoLoginPending) {
        autoLoginCheck.setSingleShot(true);
        QObject::connect(&autoLoginCheck, &QTimer::timeout, [&] {
            if (m_services.flags.autoLoginRegistered)
                return;
            forgetAutomaticLogin();
            tellEnding(QStringLiteral("the automatic sign-in did not register within %1 ms")
                           .arg(m_services.autoLoginCheckMilliseconds));
            window.close();
        });
        autoLoginCheck.start(m_services.autoLoginCheckMilliseconds);
    }
    window.exec();
    // The window closed before the check, with nothing registered (the account was refused and
    // the phone window ended itself): the check's verdict is already known.
    if (autoLoginCheck.isActive() && !m_services.flags.autoLoginRegistered)
        forgetAutomaticLogin();
    return false;
}
