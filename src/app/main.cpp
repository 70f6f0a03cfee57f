#include "app/CKivSoftPhoneApp.h"
#include "app/InterimWindows.h"
#include "app/RuntimeSettings.h"
#include "engine/EngineLibrary.h"
#include "storage/DataFolder.h"
#include "storage/SecretServiceStore.h"
#include "ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarn"));
    QApplication::setApplicationVersion(QStringLiteral("1.1.3"));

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
    InterimLoginDialog loginDialog;
    InterimPhoneWindow phoneWindow;

    CKivSoftPhoneApp app(StartupServices{settings.runtimeFolder, dataFolder, secrets, engine, prompter, loginDialog,
                                         phoneWindow});
    app.initInstance();
    return 0;
}
