/*
 * Returns Quarn.so beside the executable's folder when that file exists, else
 * ../lib/quarn/Quarn.so from there as a cleaned absolute path.
 */
#include "engine/EngineLocation.h"

#include <QDir>
#include <QFileInfo>

QString engineLibraryFor(const QString& applicationDir)
{
    const QDir dir(QFileInfo(applicationDir).absoluteFilePath());
    const QString beside = dir.absoluteFilePath(QStringLiteral("Quarn.so"));
    if (QFileInfo(beside).isFile())
        return beside;
    return QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../lib/quarn/Quarn.so")));
}
