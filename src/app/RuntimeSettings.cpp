#include "app/RuntimeSettings.h"

#include "app/BuildSettings.h"
#include "engine/EngineLocation.h"

RuntimeSettings RuntimeSettings::fromEnvironment(const QProcessEnvironment& environment,
                                                 const QString& applicationDir, const QString& genericDataFolder,
                                                 const QString& runtimeFolder)
{
    auto value = [&](const char* name, const QString& fallback) {
        const QString set = environment.value(QLatin1String(name));
        return set.isEmpty() ? fallback : set;
    };
    RuntimeSettings settings;
    settings.dataFolder = value("QUARN_DATA_DIR", genericDataFolder + QStringLiteral("/Quarn"));
    settings.dataFolderOverridden = !environment.value(QStringLiteral("QUARN_DATA_DIR")).isEmpty();
    settings.engineLibrary = value("QUARN_ENGINE_LIBRARY", engineLibraryFor(applicationDir));
    settings.provisioningUrl = value("QUARN_PROVISIONING_URL", QStringLiteral(QUARN_BUILD_PROVISIONING_URL));
    settings.connectivityUrl = value("QUARN_CONNECTIVITY_URL", QStringLiteral(QUARN_BUILD_CONNECTIVITY_URL));
    settings.caFile = value("QUARN_CA_FILE", QString());
    bool portOk = false;
    const int port = environment.value(QStringLiteral("QUARN_BALANCE_HTTPS_PORT")).toInt(&portOk);
    if (portOk && port > 0 && port < 65536)
        settings.balanceHttpsPort = port;
    settings.runtimeFolder = runtimeFolder;
    return settings;
}
