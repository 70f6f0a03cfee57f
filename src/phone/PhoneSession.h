#pragma once

#include <QString>

// What the phone window knows about the registered account and the connection, set by the engine
// set-up and the connectivity check and read by the call operations.
struct PhoneSession
{
    QString registeredUser;
    int accountId = -1;
    QString registrarAddress;   // host part of every dialled address
    QString accountPageAddress; // the account page in the user's browser
    QString homeRegion;         // the country numbers from outside are judged against; empty: unknown
    bool internetUp = false;    // result of the last connectivity check
    bool connectivityNeverLost = true;
    bool readyStatusShown = true;
    bool encryptionAsked = false; // the service asked for encrypted calls ("vpn" "on")

    void signIn(const QString& user, int id)
    {
        registeredUser = user;
        accountId = id;
    }

    QString readyText() const { return QStringLiteral("Ready : ") + registeredUser; }
};
