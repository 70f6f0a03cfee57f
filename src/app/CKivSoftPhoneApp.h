#pragma once

#include <QString>

#include <functional>
#include <memory>

class DataFolder;
class EngineApi;
class Prompter;
class SecretStore;
class SingleInstance;
class StartupLoginDialog;
class StartupPhoneWindow;
struct RegistrationFlags;

// Everything start-up works with, built by main() (or by a test).
struct StartupServices
{
    QString runtimeFolder; // holds the single-instance lock
    const DataFolder& dataFolder;
    SecretStore& secrets;
    EngineApi& engine;
    Prompter& prompter;
    StartupLoginDialog& loginDialog;
    StartupPhoneWindow& phoneWindow;
    // Written by the registration-state handler: whether this run's automatic login registered.
    RegistrationFlags& flags;
    int autoLoginCheckMilliseconds = 2000;
};

// The application object: its initialisation is the whole life of the process, from the
// single-instance check to the phone window's close.
class CKivSoftPhoneApp
{
public:
    enum class Ending
    {
        NotStarted,
        SecondInstance,        // another copy runs: nothing shown
        LoginCancelled,        // the login dialog was cancelled: the phone window never opened
        PhoneWindowClosed,     // the phone window ran and closed
        AutoLoginNotRegistered // the automatic login did not register in time
    };

    explicit CKivSoftPhoneApp(StartupServices services);
    ~CKivSoftPhoneApp();

    // Runs start-up to the end. Returns false in every path: no message loop of the application's own
    // runs after it.
    bool initInstance();

    // The single-instance lock, when the caller took it already (before it built any window).
    void adoptInstance(std::unique_ptr<SingleInstance> acquired);

    // Runs once this process holds the single-instance lock, before anything is shown.
    void setInstanceLockTaken(std::function<void()> taken) { m_instanceLockTaken = std::move(taken); }

    Ending ending() const { return m_ending; }

private:
    StartupServices m_services;
    // The single-instance lock, held for as long as the application object lives (the whole run).
    std::unique_ptr<SingleInstance> m_instance;
    Ending m_ending = Ending::NotStarted;
    std::function<void()> m_instanceLockTaken;
};
