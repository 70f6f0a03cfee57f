/*
 * Builds one settings struct from the build's defaults and, when overrides are honoured, non-empty
 * environment values. It also derives the environment that the programs the phone starts receive.
 */
#include "app/RuntimeSettings.h"

#include "app/BuildSettings.h"
#include "engine/EngineLocation.h"

RuntimeSettings RuntimeSettings::fromEnvironment(const QProcessEnvironment& environment,
                                                 const QString& applicationDir,
                                                 const QString& genericDataFolder,
                                                 const QString& runtimeFolder, bool honourOverrides)
{
    // A variable set to an empty string counts as unset, so the fallback is used.
    auto value = [&](const char* name, const QString& fallback) {
        const QString set = honourOverrides ? environment.value(QLatin1String(name)) : QString();
        return set.isEmpty() ? fallback : set;
    };
    RuntimeSettings settings;
    settings.dataFolder = value("QUARN_DATA_DIR", genericDataFolder + QStringLiteral("/Quarn"));
    // This compares the paths, not whether the variable was set. An override that names the
    // default folder counts as not overridden, so main still creates the data folder's parent.
    settings.dataFolderOverridden = settings.dataFolder != genericDataFolder + QStringLiteral("/Quarn");
    settings.engineLibrary = value("QUARN_ENGINE_LIBRARY", engineLibraryFor(applicationDir));
    settings.provisioningUrl = value("QUARN_PROVISIONING_URL", QStringLiteral(QUARN_BUILD_PROVISIONING_URL));
    settings.connectivityUrl = value("QUARN_CONNECTIVITY_URL", QStringLiteral(QUARN_BUILD_CONNECTIVITY_URL));
    settings.caFile = value("QUARN_CA_FILE", QString());
    bool portOk = false;
    // A missing, non-numeric or out-of-range value, such as 0 or 70000, leaves the default 443.
    const int port = value("QUARN_BALANCE_HTTPS_PORT", QString()).toInt(&portOk);
    if (portOk && port > 0 && port < 65536)
        settings.balanceHttpsPort = port;
    settings.runtimeFolder = runtimeFolder;
    settings.childEnvironment = environment;
    // The whole environment is taken even when overrides are off; only these variables are
    // removed.
    settings.childEnvironment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    settings.childEnvironment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    // The phone names its own sound streams through the environment; a browser it starts must not
    // reach the mixer as the phone, or pause the user's music as a call would.
    settings.childEnvironment.remove(QStringLiteral("PULSE_PROP_OVERRIDE"));
    return settings;
}

bool RuntimeSettings::overridesBuilt()
{
    return QUARN_DEVELOPER_OVERRIDES != 0;
}
