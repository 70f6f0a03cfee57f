#pragma once

#include "account/BalanceQuery.h"
#include "enginesetup/ExitSequence.h"

#include <QString>

#include <functional>

class Autostart;
class BrowserOpener;
class ContactBook;
class DataFolder;
class EngineApi;
class EngineSetup;
class HttpClient;
class LoginDialogAccess;
class ModalGuard;
class PhoneTimers;
class Prompter;
class RecentCalls;
class ReopenedLoginDialogFactory;
class SecretStore;
class SideWindows;
class Sleeper;
struct RegistrationFlags;

// Everything the phone window works with beside its call model, built by the composition root (or a
// test) and outliving the window.
struct PhoneWindowServices
{
    EngineApi& engine;
    EngineSetup& setup;
    const LoginDialogAccess& loginDialog; // the login dialog of the moment (its flags and last reply)
    Prompter& prompter;
    ModalGuard& modalGuard;
    RegistrationFlags& flags;
    Sleeper& sleeper;
    HttpClient& http;
    BalanceQuerySettings balanceSettings;

    // The stored files: the window loads the contacts and the call log when no side windows do it,
    // and every way out writes them back with the account.
    ExitSequence::Files& exitFiles;
    const DataFolder& dataFolder;
    SecretStore& secrets;
    ContactBook& contactBook;
    RecentCalls& recentCalls;

    // The preferences file's start-at-log-on entry.
    Autostart& autostart;
    QString programPath;

    // May be null: without side windows their buttons only check readiness; without a factory
    // Account Login stops after shutting the engine down.
    SideWindows* sideWindows = nullptr;
    ReopenedLoginDialogFactory* reloginFactory = nullptr;
    // Shows "Sound Card Not Detected " when the desktop has no sound output; empty: no check.
    std::function<void()> checkSoundCard = nullptr;
    // Null: the window's own timers on the event loop. Tests pass a recording double and tick by hand.
    PhoneTimers* timers = nullptr;
    // Opens the account page; null: the page is not opened.
    const BrowserOpener* browser = nullptr;
};
