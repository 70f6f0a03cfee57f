#include "app/AssumedMicrophone.h"
#include "app/CKivSoftPhoneApp.h"
#include "app/FinishedCallLogger.h"
#include "app/InterimWindows.h"
#include "app/RegistrationMonitor.h"
#include "app/RouteConnection.h"
#include "app/RuntimeSettings.h"
#include "app/SilentPhoneSounds.h"
#include "common/Sleeper.h"
#include "contacts/ContactBook.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"
#include "history/CallClock.h"
#include "history/RecentCalls.h"
#include "history/TerminationWatcher.h"
#include "net/CurlHttpClient.h"
#include "net/SystemConnectivity.h"
#include "phone/ModalGuard.h"
#include "provisioning/ProvisioningExchange.h"
#include "settings/Autostart.h"
#include "storage/DataFolder.h"
#include "storage/SecretServiceStore.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/phone/CKivSoftPhoneDlg.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarn"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.3"));
    // The phone window is shown modally and hidden to the tray: closing it is the phone's decision.
    QApplication::setQuitOnLastWindowClosed(false);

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

    RegistrationFlags flags;
    RegistrationMonitor registration;
    EngineCallbacks::RegistrationAttachment registrationRoute(registration);
    EngineEventQueue callEvents;
    EngineCallbacks::QueueAttachment callRoute(callEvents);

    ContactBook contactBook(prompter);
    SystemCallClock clock;
    RecentCalls recentCalls(contactBook.contacts(), clock);
    FinishedCallLogger finishedCalls(recentCalls);
    ModalGuard modalGuard;
    ThreadSleeper sleeper;
    SystemConnectivity connectivity(http, settings.connectivityUrl.toUtf8());
    RouteConnection connection(connectivity);
    SilentPhoneSounds sounds;
    AssumedMicrophone microphone;
    XdgAutostart autostart(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/autostart"));

    InterimLoginDialog loginDialog(setup, engine, registration);
    CKivSoftPhoneDlg phoneWindow(PhoneWindowServices{
        engine, setup, loginDialog, callEvents, prompter, modalGuard, flags, sounds, connection, microphone, sleeper,
        http, BalanceQuerySettings{settings.balanceHttpsPort}, dataFolder, secrets, contactBook, recentCalls,
        finishedCalls, autostart, QCoreApplication::applicationFilePath()});
    prompter.setParent(&phoneWindow);

    QObject::connect(&registration, &RegistrationMonitor::statusChanged, &phoneWindow, [&](int status) {
        if (status == 200)
            flags.autoLoginRegistered = true;
        if (flags.loginDone)
            phoneWindow.showRegistrationState(registrationText(status));
    });
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &phoneWindow,
                     [&] { phoneWindow.terminate(); });

    CKivSoftPhoneApp app(StartupServices{settings.runtimeFolder, dataFolder, secrets, engine, prompter, loginDialog,
                                         phoneWindow});
    app.initInstance();
    return 0;
}
