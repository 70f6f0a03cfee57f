/*
 * Keeps the process out of core dumps and attaches, and prepares an owner-only folder for the
 * engine's temporary files.
 */
#include "app/ProcessHardening.h"

#include <QDir>
#include <QFile>

#include <sys/prctl.h>

void keepMemoryPrivate()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

QString prepareEngineTemporaryFolder(const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return QString();
    const QString folder = QDir(runtimeFolder).filePath(QStringLiteral("quarn-engine"));
    // Leftovers go first; the permissions are then set to 0700 rather than left to the umask.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return folder;
}
