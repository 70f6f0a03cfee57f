#include "app/CKivSoftPhoneApp.h"
#include "app/InterimWindows.h"
#include "app/RegistrationMonitor.h"
#include "app/RuntimeSettings.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineSetup.h"
#include "net/CurlHttpClient.h"
#include "provisioning/ProvisioningExchange.h"
#include "storage/DataFolder.h"
#include "storage/SecretServiceStore.h"
#include "ui/MessageBoxPrompter.h"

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

    RegistrationMonitor registration;
    EngineCallbacks::RegistrationAttachment registrationRoute(registration);
    EngineEventQueue callEvents;
    EngineCallbacks::QueueAttachment callRoute(callEvents);

    InterimLoginDialog loginDialog(setup, engine, registration);
    InterimPhoneWindow phoneWindow(setup, engine, registration, loginDialog, http, prompter,
                                   BalanceQuerySettings{settings.balanceHttpsPort});
    callEvents.setSink(&phoneWindow);

    CKivSoftPhoneApp app(StartupServices{settings.runtimeFolder, dataFolder, secrets, engine, prompter, loginDialog,
                                         phoneWindow});
    app.initInstance();
    callEvents.setSink(nullptr);
    return 0;
}
