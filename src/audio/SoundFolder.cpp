/*
 * Prefers a sounds folder beside the executable, else the share folder one level up, with ".."
 * resolved.
 */
#include "audio/SoundFolder.h"

#include <QDir>
#include <QFileInfo>

QString soundFolderFor(const QString& applicationDir)
{
    const QDir dir(applicationDir);
    const QString beside = dir.absoluteFilePath(QStringLiteral("sounds"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../share/quarn/sounds")));
}
