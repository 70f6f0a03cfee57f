#include "app/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

RuntimeFolder refused(const QString& path, const QString& why)
{
    return RuntimeFolder{
        QString(), QStringLiteral("quarn: the runtime folder %1 %2; it must be a folder of this user's own "
                                  "with mode 0700. The phone does not start.")
                       .arg(path, why)};
}

// `followLink`: the session's folder may be reached through a link; the phone's own never is (a
// link there was put by someone else).
RuntimeFolder checked(const QString& path, bool followLink)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if ((followLink ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info)) != 0)
        return refused(path, QStringLiteral("cannot be used"));
    if (!S_ISDIR(info.st_mode))
        return refused(path, QStringLiteral("is not a folder"));
    if (info.st_uid != ::geteuid())
        return refused(path, QStringLiteral("belongs to another user"));
    if ((info.st_mode & 077) != 0)
        return refused(path,
                       QStringLiteral("is open to other users (mode %1)")
                           .arg(QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0'))));
    return RuntimeFolder{path, QString()};
}

} // namespace

RuntimeFolder RuntimeFolder::find(const QProcessEnvironment& environment, const QString& temporaryFolder)
{
    // A relative path names no folder (the XDG rule): it would be the current folder's.
    if (const QString session = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        QDir::isAbsolutePath(session))
        return checked(session, true);
    const QString own =
        QDir(temporaryFolder)
            .filePath(QStringLiteral("quarn-runtime-%1").arg(static_cast<qulonglong>(::geteuid())));
    // Made closed from the start; one that already exists is checked like any other.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return checked(own, false);
}
