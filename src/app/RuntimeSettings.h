#pragma once

#include <QProcessEnvironment>
#include <QString>

// The build's settings and their run-time overrides. This is the one place that reads the
// environment; everything else is handed what it needs. The overrides exist only in developer builds
// (CMake QUARN_DEVELOPER_OVERRIDES: tests and the demo); a user's build ignores them.
//   QUARN_DATA_DIR           the data folder (default: $XDG_DATA_HOME/Quarn)
//   QUARN_ENGINE_LIBRARY     the engine library (default: Quarn.so beside the executable, else lib/quarn)
//   QUARN_PROVISIONING_URL   the provisioning server
//   QUARN_CONNECTIVITY_URL   the site of the forced connectivity check
//   QUARN_CA_FILE            a CA bundle that replaces the system's (tests and the demo)
//   QUARN_BALANCE_HTTPS_PORT the port of https balance addresses (default 443)
struct RuntimeSettings
{
    QString dataFolder;
    bool dataFolderOverridden = false;
    QString engineLibrary;
    QString provisioningUrl;
    QString connectivityUrl;
    QString caFile;
    int balanceHttpsPort = 443;
    QString runtimeFolder;
    // For the programs the phone starts (the browser): the environment it was started with, less the
    // activation tokens that were the phone's own window's and the names of its sound streams.
    QProcessEnvironment childEnvironment;

    // `applicationDir` is the executable's folder; `genericDataFolder` the user's XDG data folder;
    // `runtimeFolder` the user's runtime folder. Without `honourOverrides` the environment is not read.
    static RuntimeSettings fromEnvironment(const QProcessEnvironment& environment,
                                           const QString& applicationDir, const QString& genericDataFolder,
                                           const QString& runtimeFolder,
                                           bool honourOverrides = overridesBuilt());

    // True in a developer build.
    static bool overridesBuilt();
};
