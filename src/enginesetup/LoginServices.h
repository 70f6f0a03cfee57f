#pragma once

#include <QByteArray>

class EngineApi;
class EngineSetup;
class HttpClient;
class Prompter;
class RegistrationStateHandler;
class SecretStore;
class Sleeper;
class Ticker;
struct RegistrationFlags;

// What every login dialog object (the flow and its window) works with, made once by the composition
// root.
struct LoginServices
{
    EngineSetup& setup;
    EngineApi& engine;
    Prompter& prompter;
    HttpClient& http;
    QByteArray connectivityUrl; // the site of the forced connectivity check
    int connectivityTimeoutMs = 5000;
    Sleeper& sleeper;
    RegistrationFlags& flags;
    RegistrationStateHandler& registration;
    // Null: ticking "Save Password" is not checked against the keyring.
    SecretStore* secrets = nullptr;
    // Paces the wait for the registration answer; null: a timer of the dialog's own.
    Ticker* registrationWait = nullptr;
};
