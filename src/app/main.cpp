#include "app/CKivSoftPhoneApp.h"
#include "app/InterimWindows.h"
#include "app/RuntimeSettings.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"
#include "engine/EngineLibrary.h"
#include "common/Sleeper.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "net/CurlHttpClient.h"
#include "provisioning/ProvisioningExchange.h"
#include "storage/DataFolder.h"
#include "storage/SecretServiceStore.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/login/CMainLogin.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarn"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.3"));

    const QString genericData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const RuntimeSettings settings = RuntimeSettings::fromEnvironment(
        QProcessEnvironment::systemEnvironment(), QCoreApplication::applicationDirPath(), genericData,
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // The user's data folder always exists on a desktop; on a fresh account its parent may not yet.
    if (!settings.dataFolderOverridden)
        QDir().mkpath(genericData);

    DataFolder dataFolder(settings.dataFolder);
    SecretServiceStore secrets;
    EngineLibrary engine(settings.engineLibrary);
    MessageBoxPrompter prompter;
    CurlHttpClient http(settings.caFile);
    ProvisioningExchange exchange(http, prompter, settings.provisioningUrl.toUtf8());
    EngineSetup setup(engine, prompter, exchange, dataFolder);

    // The phone window is built after the login dialog it reads; the registration handler, built
    // before both, reaches it through this forwarder.
    class PhoneWindowEffectsForwarder : public PhoneWindowEffects
    {
    public:
        PhoneWindowEffects* target = nullptr;
        void showMessage(const QString& text) override
        {
            if (target)
                target->showMessage(text);
        }
        void closePhoneWindow() override
        {
            if (target)
                target->closePhoneWindow();
        }
    } phoneWindowEffects;

    RegistrationFlags flags;
    RegistrationStateHandler registration(flags, phoneWindowEffects);
    EngineCallbacks::RegistrationAttachment registrationRoute(registration);
    EngineEventQueue callEvents;
    EngineCallbacks::QueueAttachment callRoute(callEvents);

    ThreadSleeper sleeper;
    const LoginServices loginServices{setup,    engine, prompter, http, settings.connectivityUrl.toUtf8(), 5000,
                                      sleeper,  flags,  registration};
    CMainLogin loginDialog(loginServices);
    InterimPhoneWindow phoneWindow(setup, engine, flags, loginDialog, http, prompter,
                                   BalanceQuerySettings{settings.balanceHttpsPort});
    phoneWindowEffects.target = &phoneWindow;
    callEvents.setSink(&phoneWindow);

    CKivSoftPhoneApp app(StartupServices{settings.runtimeFolder, dataFolder, secrets, engine, prompter, loginDialog,
                                         phoneWindow});
    app.initInstance();
    phoneWindowEffects.target = nullptr;
    callEvents.setSink(nullptr);
    return 0;
}
