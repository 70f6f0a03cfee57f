#include "app/CKivSoftPhoneApp.h"
#include "app/CurrentLoginDialog.h"
#include "app/FinishedCallLogger.h"
#include "app/InstanceChannel.h"
#include "app/LinkRequests.h"
#include "app/PhoneWindowEffectsForwarder.h"
#include "app/RouteConnection.h"
#include "app/RuntimeSettings.h"
#include "audio/CVolumeInXXX.h"
#include "audio/CVolumeOutWave.h"
#include "audio/SavedVolumes.h"
#include "audio/SoundCardCheck.h"
#include "audio/SoundFolder.h"
#include "audio/SoundPlayer.h"
#include "audio/VolumeControls.h"
#include "audio/VolumeMicrophoneCheck.h"
#include "common/Sleeper.h"
#include "contacts/ContactBook.h"
#include "engine/EngineCallbacks.h"
#include "engine/EngineEventQueue.h"
#include "engine/EngineLibrary.h"
#include "enginesetup/EngineSetup.h"
#include "enginesetup/RegistrationFlags.h"
#include "enginesetup/RegistrationStateHandler.h"
#include "history/CallClock.h"
#include "history/RecentCalls.h"
#include "history/TerminationWatcher.h"
#include "net/CurlHttpClient.h"
#include "net/SystemConnectivity.h"
#include "notify/FreedesktopNotifications.h"
#include "notify/IncomingCallNotifier.h"
#include "phone/ModalGuard.h"
#include "provisioning/ProvisioningExchange.h"
#include "settings/Autostart.h"
#include "storage/DataFolder.h"
#include "storage/SecretServiceStore.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/SideWindowPair.h"
#include "ui/login/CMainLogin.h"
#include "ui/login/ReopenedMainLogin.h"
#include "ui/phone/CKivSoftPhoneDlg.h"
#include "ui/phone/FaceVolumeView.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <optional>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarn"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.3"));
    // The desktop entry's name: a Wayland compositor finds the phone's name and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quarn.Quarn"));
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
    PhoneWindowEffectsForwarder phoneWindowEffects;
    RegistrationStateHandler registration(flags, phoneWindowEffects);
    EngineCallbacks::RegistrationAttachment registrationRoute(registration);
    EngineEventQueue callEvents;
    EngineCallbacks::QueueAttachment callRoute(callEvents);

    ThreadSleeper sleeper;
    const LoginServices loginServices{setup,   engine, prompter, http, settings.connectivityUrl.toUtf8(), 5000,
                                      sleeper, flags,  registration};
    CMainLogin loginDialog(loginServices);
    CurrentLoginDialog currentLoginDialog(registration, loginDialog);
    MainLoginFactory reloginFactory(loginServices);

    ContactBook contactBook(prompter);
    SystemCallClock clock;
    RecentCalls recentCalls(contactBook.contacts(), clock);
    FinishedCallLogger finishedCalls(recentCalls);
    ModalGuard modalGuard;
    SystemConnectivity connectivity(http, settings.connectivityUrl.toUtf8());
    RouteConnection connection(connectivity);
    SoundPlayer sounds(soundFolderFor(QCoreApplication::applicationDirPath()));
    CVolumeInXXX micVolume;
    CVolumeOutWave speakerVolume;
    SavedVolumes savedVolumes;
    VolumeMicrophoneCheck microphone(micVolume);
    XdgAutostart autostart(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/autostart"));

    PhoneWindowServices phoneServices{
        engine, setup, currentLoginDialog, callEvents, prompter, modalGuard, flags, sounds, connection, microphone,
        sleeper, http, BalanceQuerySettings{settings.balanceHttpsPort}, dataFolder, secrets, contactBook, recentCalls,
        finishedCalls, autostart, QCoreApplication::applicationFilePath()};
    phoneServices.reloginFactory = &reloginFactory;
    phoneServices.checkSoundCard = [&prompter] { checkSoundCard(prompter); };
    CKivSoftPhoneDlg phoneWindow(phoneServices);
    prompter.setParent(&phoneWindow);
    phoneWindowEffects.setTarget(&phoneWindow);

    FaceVolumeView volumeView(phoneWindow.volumeWidgets());
    VolumeControls volume(volumeView, micVolume, speakerVolume, savedVolumes);
    phoneWindow.setVolumeControls(&volume);

    // The side windows live as long as the phone window; they read the contacts and the call log
    // now, so that every way out writes back what was read.
    SideWindowPair sideWindows(recentCalls, contactBook, phoneWindow, prompter);
    sideWindows.setUp(dataFolder);
    sideWindows.setOwner(&phoneWindow);
    phoneWindow.setSideWindows(&sideWindows);

    // An offered call while the window is minimized or hidden: a desktop notification with Answer and
    // Decline. Incoming calls land on the active line, which the call and end operations work on.
    FreedesktopNotifications notifications(QStringLiteral("org.quarn.Quarn"));
    const auto activeLine = [&]() -> const LineRecord& { return phoneWindow.model().state().active(); };
    IncomingCallNotifier incomingCalls(
        notifications,
        IncomingCallNotifier::Phone{
            [&] {
                const LineRecord& line = activeLine();
                const bool offered = line.incoming && !line.connected && line.callId != -1;
                return offered ? IncomingCallNotifier::Offer{line.callId, line.callerNumber} : IncomingCallNotifier::Offer{};
            },
            [&] { return phoneWindow.isMinimized() || !phoneWindow.isVisible(); },
            [&](const QString& number) { return contactBook.contacts().nameForNumber(number); },
            [&](int callId) {
                if (activeLine().callId == callId)
                    phoneWindow.model().calls().call();
            },
            [&](int callId) {
                if (activeLine().callId == callId)
                    phoneWindow.model().calls().end();
            }});

    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &phoneWindow,
                     [&] { phoneWindow.terminate(); });

    // One sip:, sips: or tel: address may come on the command line (the desktop entry's %u). The
    // phone that holds the lock dials it once signed in; a second start hands it, or a plain request
    // to show the window, to that phone and ends.
    const QStringList arguments = QCoreApplication::arguments();
    const QString linkAddress = arguments.size() > 1 ? arguments.at(1) : QString();
    InstanceChannel instanceChannel(settings.runtimeFolder);
    std::optional<LinkRequests> linkRequests;
    CKivSoftPhoneApp app(StartupServices{settings.runtimeFolder, dataFolder, secrets, engine, prompter, loginDialog,
                                         phoneWindow});
    app.setInstanceLockTaken([&] {
        linkRequests.emplace(LinkRequests::Phone{[&] { return flags.loginDone.load(); },
                                                 [&] { return phoneWindow.readyToCall(); },
                                                 [&](const QString& address) { phoneWindow.showForLink(address); }});
        QObject::connect(&instanceChannel, &InstanceChannel::requested, &*linkRequests, &LinkRequests::request);
        instanceChannel.listen();
        if (!linkAddress.isEmpty())
            linkRequests->request(linkAddress);
    });
    app.initInstance();
    if (app.ending() == CKivSoftPhoneApp::Ending::SecondInstance)
        InstanceChannel::send(settings.runtimeFolder, linkAddress);
    phoneWindowEffects.setTarget(nullptr);
    return 0;
}
