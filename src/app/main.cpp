#include "app/ApplicationService.h"
#include "app/CKivSoftPhoneApp.h"
#include "app/CommandLine.h"
#include "app/CurrentLoginDialog.h"
#include "app/ExitSave.h"
#include "app/FinishedCallLogger.h"
#include "app/IncomingCallPhone.h"
#include "app/InstanceChannel.h"
#include "app/LinkRequests.h"
#include "app/MissedCallNotice.h"
#include "app/PhoneLinks.h"
#include "app/PhoneWindowEffectsForwarder.h"
#include "app/ProcessHardening.h"
#include "app/RouteConnection.h"
#include "app/RuntimeFolder.h"
#include "app/RuntimeSettings.h"
#include "app/SingleInstance.h"
#include "app/TerminationWatcher.h"
#include "audio/CVolumeInXXX.h"
#include "audio/CVolumeOutWave.h"
#include "audio/SavedVolumes.h"
#include "audio/SoundCardCheck.h"
#include "audio/SoundFolder.h"
#include "audio/SoundPlayer.h"
#include "audio/SoundStreamNames.h"
#include "audio/VolumeControls.h"
#include "audio/VolumeMicrophoneCheck.h"
#include "common/BrowserOpener.h"
#include "common/EndingNotice.h"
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
#include "net/CurlHttpClient.h"
#include "notify/FreedesktopNotifications.h"
#include "notify/IncomingCallNotifier.h"
#include "notify/MissedCallNotifier.h"
#include "phone/CallModel.h"
#include "phone/ModalGuard.h"
#include "phone/NumberCost.h"
#include "provisioning/ProvisioningExchange.h"
#include "session/CallInhibitor.h"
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
#include <QDBusConnection>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <optional>

#include <malloc.h>

namespace {

// --help, --version and usage errors: the answer and the exit status; nothing for a run.
std::optional<int> answerWithoutPhone(const CommandLine& line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(line.output.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::UsageError:
        std::fprintf(stderr, "%s\n", line.output.toLocal8Bit().constData());
        return CommandLine::kUsageErrorStatus;
    case CommandLine::Action::Run:
        break;
    }
    return std::nullopt;
}

// What every part runs on: the data folder, the keyring, message boxes, HTTPS and the waits.
struct Platform
{
    explicit Platform(const RuntimeSettings& settings) : settings(settings) {}

    const RuntimeSettings& settings;
    DataFolder dataFolder{settings.dataFolder};
    SecretServiceStore secrets;
    MessageBoxPrompter prompter;
    CurlHttpClient http{settings.caFile};
    ThreadSleeper sleeper;
};

// The engine library and what stands between it and the windows: the provisioning exchange, the
// set-up sequences, the registration's results and the queue of call events.
struct EngineSide
{
    explicit EngineSide(Platform& platform) : platform(platform) {}

    Platform& platform;
    EngineLibrary engine{platform.settings.engineLibrary};
    ProvisioningExchange exchange{platform.http, platform.prompter,
                                  platform.settings.provisioningUrl.toUtf8()};
    EngineSetup setup{engine, platform.prompter, exchange, platform.dataFolder};
    RegistrationFlags flags;
    ModalGuard modalGuard;
    PhoneWindowEffectsForwarder phoneWindowEffects{modalGuard};
    RegistrationStateHandler registration{flags, phoneWindowEffects};
    EngineCallbacks::RegistrationAttachment registrationRoute{registration};
    EngineEventQueue callEvents;
    EngineCallbacks::QueueAttachment callRoute{callEvents};
};

// The stored lists and settings: contacts, the call log and the logging of finished calls, the
// files every way out writes, the start-at-log-on entry.
struct Stores
{
    explicit Stores(Platform& platform) : platform(platform) {}

    Platform& platform;
    ContactBook contactBook{platform.prompter};
    SystemCallClock clock;
    RecentCalls recentCalls{contactBook.contacts(), clock};
    FinishedCallLogger finishedCalls{recentCalls};
    ExitFileSave exitFiles{platform.dataFolder, contactBook, recentCalls, platform.secrets};
    XdgAutostart autostart{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/autostart")};
};

// The desktop around the phone: the sound server, the network's state, the web browser.
struct Desktop
{
    explicit Desktop(const RuntimeSettings& settings) : settings(settings) {}

    const RuntimeSettings& settings;
    RouteConnection connection;
    SoundPlayer sounds{soundFolderFor(QCoreApplication::applicationDirPath())};
    CVolumeInXXX micVolume;
    CVolumeOutWave speakerVolume;
    SavedVolumes savedVolumes;
    VolumeMicrophoneCheck microphone{micVolume};
    BrowserOpener browser{settings.childEnvironment};
};

// What every login dialog works with.
LoginServices loginServicesFor(Platform& platform, EngineSide& engineSide)
{
    return {.setup = engineSide.setup,
            .engine = engineSide.engine,
            .prompter = platform.prompter,
            .http = platform.http,
            .connectivityUrl = platform.settings.connectivityUrl.toUtf8(),
            .connectivityTimeoutMs = 5000,
            .sleeper = platform.sleeper,
            .flags = engineSide.flags,
            .registration = engineSide.registration,
            .secrets = &platform.secrets};
}

// What the call model works through beside its window.
PhoneServices phoneServicesFor(Platform& platform, EngineSide& engineSide, Stores& stores, Desktop& desktop)
{
    return {.engine = engineSide.engine,
            .prompter = platform.prompter,
            .modalGuard = engineSide.modalGuard,
            .sounds = desktop.sounds,
            .connection = desktop.connection,
            .microphone = desktop.microphone,
            .recentCalls = stores.finishedCalls,
            .sleeper = platform.sleeper};
}

// What the phone window works with beside its call model.
PhoneWindowServices phoneWindowServicesFor(Platform& platform, EngineSide& engineSide, Stores& stores,
                                           Desktop& desktop, const LoginDialogAccess& loginDialog,
                                           ReopenedLoginDialogFactory& reloginFactory)
{
    Prompter& prompter = platform.prompter;
    return {.engine = engineSide.engine,
            .setup = engineSide.setup,
            .loginDialog = loginDialog,
            .prompter = prompter,
            .modalGuard = engineSide.modalGuard,
            .flags = engineSide.flags,
            .sleeper = platform.sleeper,
            .http = platform.http,
            .balanceSettings = BalanceQuerySettings{platform.settings.balanceHttpsPort},
            .exitFiles = stores.exitFiles,
            .dataFolder = platform.dataFolder,
            .secrets = platform.secrets,
            .contactBook = stores.contactBook,
            .recentCalls = stores.recentCalls,
            .autostart = stores.autostart,
            .programPath = QCoreApplication::applicationFilePath(),
            .reloginFactory = &reloginFactory,
            .checkSoundCard = [&prompter] { checkSoundCard(prompter); },
            .browser = &desktop.browser};
}

} // namespace

int main(int argc, char* argv[])
{
    // Before anything holds a secret.
    keepMemoryPrivate();
    // Before any sound client connects.
    nameSoundStreams();
    // Each thread that allocates would otherwise get a malloc arena of its own, each holding freed
    // pages: two serve the phone's few busy threads, and the idle phone keeps about 1.2 MB less.
    mallopt(M_ARENA_MAX, 2);
    // --help and --version need no display.
    if (const std::optional<int> status = answerWithoutPhone(CommandLine::parseEarly(argc, argv)))
        return *status;
    // Read before the application object takes the variables away.
    const QVariantMap startPlatformData = ApplicationService::startPlatformData();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarn"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.3"));
    // The desktop entry's name: a Wayland compositor finds the phone's name and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quarn.Quarn"));
    // The phone window is shown modally and hidden to the tray: closing it is the phone's decision.
    QApplication::setQuitOnLastWindowClosed(false);

    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments());
    if (const std::optional<int> status = answerWithoutPhone(commandLine))
        return *status;

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The lock and the socket decide which phone runs: never in a folder that others can write to.
    const RuntimeFolder runtimeFolder = RuntimeFolder::find(environment, QDir::tempPath());
    if (!runtimeFolder.usable()) {
        std::fprintf(stderr, "%s\n", runtimeFolder.problem.toLocal8Bit().constData());
        return 1;
    }
    const QString genericData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const RuntimeSettings settings = RuntimeSettings::fromEnvironment(
        environment, QCoreApplication::applicationDirPath(), genericData, runtimeFolder.path);

    // One phone per desktop session: a second start hands its address, or a request to show the
    // window, to the running phone and ends before it builds anything.
    auto instance = std::make_unique<SingleInstance>(settings.runtimeFolder);
    if (!instance->acquire()) {
        if (!ApplicationService::forward(QDBusConnection::sessionBus(), commandLine.address,
                                         startPlatformData))
            InstanceChannel::send(settings.runtimeFolder, commandLine.address);
        return 0;
    }
    const QString engineFolder = prepareEngineTemporaryFolder(settings.runtimeFolder);
    // The user's data folder always exists on a desktop; on a fresh account its parent may not yet.
    if (!settings.dataFolderOverridden)
        QDir().mkpath(genericData);

    Platform platform(settings);
    EngineSide engineSide(platform);
    EngineLibrary& engine = engineSide.engine;
    engine.setTemporaryFolder(engineFolder);
    // The CA bundle that replaces the system's for provisioning does so for the TLS proxy as well.
    engine.setTrustedCaFile(settings.caFile);
    Stores stores(platform);
    Desktop desktop(settings);
    ContactBook& contactBook = stores.contactBook;
    RegistrationFlags& flags = engineSide.flags;
    MessageBoxPrompter& prompter = platform.prompter;

    // The windows: the start-up login dialog (and the one Account Login reopens), the call model that
    // takes the call events and the phone window it shows on.
    const LoginServices loginServices = loginServicesFor(platform, engineSide);
    CMainLogin loginDialog(loginServices);
    CurrentLoginDialog currentLoginDialog(engineSide.registration, loginDialog.flow());
    MainLoginFactory reloginFactory(loginServices);
    CallModel callModel(phoneServicesFor(platform, engineSide, stores, desktop));
    callModel.session().homeRegion = homeRegionFor(QLocale::system());
    callModel.attachTo(engineSide.callEvents);
    CKivSoftPhoneDlg phoneWindow(callModel, phoneWindowServicesFor(platform, engineSide, stores, desktop,
                                                                   currentLoginDialog, reloginFactory));
    prompter.setParent(&phoneWindow);
    engineSide.phoneWindowEffects.setTarget(&phoneWindow.exits());

    FaceVolumeView volumeView(phoneWindow.volumeWidgets());
    VolumeControls volume(volumeView, desktop.micVolume, desktop.speakerVolume, desktop.savedVolumes);
    phoneWindow.setVolumeControls(&volume);

    // The side windows live as long as the phone window; they read the contacts and the call log
    // now, so that every way out writes back what was read.
    SideWindowPair sideWindows(stores.recentCalls, contactBook, phoneWindow.sideWindowHost(), prompter);
    sideWindows.setUp(platform.dataFolder);
    sideWindows.setOwner(&phoneWindow);
    phoneWindow.setSideWindows(&sideWindows);

    // An offered call while the window is not the active window: a desktop notification with Answer
    // and Decline, then Hang Up once answered from it.
    FreedesktopNotifications notifications(QStringLiteral("org.quarn.Quarn"));
    IncomingCallNotifier incomingCalls(notifications, incomingCallPhone(
                                                          callModel, contactBook,
                                                          [&] {
                                                              return phoneWindow.isMinimized() ||
                                                                     !phoneWindow.isVisible() ||
                                                                     !phoneWindow.isActiveWindow();
                                                          },
                                                          [&] { phoneWindow.commands().bringForward(); }));

    // A call that rang unanswered leaves a notice that opens the recent calls; opening them
    // withdraws it.
    MissedCallNotifier missedCalls(notifications, [&] {
        phoneWindow.commands().bringForward();
        phoneWindow.sideWindowHost().showRecentCallsWindow();
    });
    missedCalls.watch(&sideWindows.recentCallsWindow());
    stores.finishedCalls.setMissedCallHandler(missedCallNotice(missedCalls, contactBook.contacts()));
    // Calls the window logs on its way out, after the notices are gone, are only logged.
    QObject::connect(&missedCalls, &QObject::destroyed,
                     [&] { stores.finishedCalls.setMissedCallHandler({}); });

    // No sleep and no blank screen while any line has a connected call.
    CallInhibitor inhibitor(QDBusConnection::systemBus(), [&] { return callModel.state().anyConnected(); });
    // Both look at the calls after every call event, and on their own only while a call needs it.
    QObject::connect(&engineSide.callEvents, &EngineEventQueue::delivered, &incomingCalls,
                     &IncomingCallNotifier::update);
    QObject::connect(&engineSide.callEvents, &EngineEventQueue::delivered, &inhibitor,
                     &CallInhibitor::update);

    TerminationWatcher termination;
    QObject::connect(
        &termination, &TerminationWatcher::terminationRequested, &phoneWindow,
        [&](int signalNumber) { phoneWindow.exits().terminate(signalEndingReason(signalNumber)); });

    // One sip:, sips: or tel: address may come on the command line (the desktop entry's %u): its
    // number goes in the display once signed in, for the user to call.
    const QString linkAddress = commandLine.address;
    InstanceChannel instanceChannel(settings.runtimeFolder);
    ApplicationService applicationService;
    std::optional<LinkRequests> linkRequests;
    CKivSoftPhoneApp app(StartupServices{.runtimeFolder = settings.runtimeFolder,
                                         .dataFolder = platform.dataFolder,
                                         .secrets = platform.secrets,
                                         .engine = engine,
                                         .prompter = prompter,
                                         .loginDialog = loginDialog,
                                         .phoneWindow = phoneWindow,
                                         .flags = flags});
    app.setInstanceLockTaken([&] {
        linkRequests.emplace(phoneLinks(flags, phoneWindow));
        QObject::connect(&instanceChannel, &InstanceChannel::requested, &*linkRequests,
                         &LinkRequests::request);
        instanceChannel.listen();
        QObject::connect(&applicationService, &ApplicationService::requested, &*linkRequests,
                         &LinkRequests::request);
        applicationService.registerOn(QDBusConnection::sessionBus());
        if (!linkAddress.isEmpty())
            linkRequests->request(linkAddress);
    });
    app.adoptInstance(std::move(instance));
    app.initInstance();
    engineSide.phoneWindowEffects.setTarget(nullptr);
    return 0;
}
