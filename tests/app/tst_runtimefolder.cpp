/*
 * Tests RuntimeFolder::find, which picks the folder for the lock and the socket from
 * XDG_RUNTIME_DIR or from a per-user folder under a given parent. The make helper lays out each
 * case in a scratch folder: private, too open, owned by another user, a file, a link or nothing at
 * all. Each row then checks one of two outcomes. Either the path is used and ends up owned by this
 * user with no group or other permission bits, or find reports the path followed by the reason and
 * says the phone does not start.
 */
#include "app/RuntimeFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kinds of entry that make can leave at the tested path.
enum class Made
{
    Private,
    OpenToAll,
    OpenToGroup,
    OtherUsers,
    Missing,
    File,
    Link
};

// Makes `path` as the row asks; false when this user cannot (another user's folder needs root).
bool make(const QString& path, Made made)
{
    const QByteArray native = QFile::encodeName(path);
    switch (made) {
    case Made::Missing:
        return true;
    case Made::File: {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }
    case Made::Link: {
        // The link points at a private folder beside it, so only the link itself can be at fault,
        // not its target.
        const QByteArray target = native + "-target";
        return ::mkdir(target.constData(), 0700) == 0 &&
               ::symlink(target.constData(), native.constData()) == 0;
    }
    case Made::Private:
    case Made::OpenToAll:
    case Made::OpenToGroup:
    case Made::OtherUsers:
        break;
    }
    // Every folder case starts at 0700. The chmod or chown below then sets the exact mode or
    // owner, which the umask does not affect.
    if (::mkdir(native.constData(), 0700) != 0)
        return false;
    switch (made) {
    case Made::OpenToAll:
        return ::chmod(native.constData(), 0777) == 0;
    case Made::OpenToGroup:
        return ::chmod(native.constData(), 0750) == 0;
    case Made::OtherUsers:
        // Changing the owner to uid and gid 65534 needs root, so for other users this returns
        // false and the row is skipped.
        return ::geteuid() == 0 && ::chown(native.constData(), 65534, 65534) == 0;
    default:
        return true;
    }
}

QString ownFolderName()
{
    // The name carries the effective user id, so different users on one machine get different
    // folders; uid 1000 gives quarn-runtime-1000.
    return QStringLiteral("quarn-runtime-%1").arg(static_cast<qulonglong>(::geteuid()));
}

} // namespace

// The lock and the socket that decide which phone runs live only in a folder no other user can
// write to: the session's runtime folder when it is private, else a private folder of the phone's
// own, else none, and the phone says why.
class TestRuntimeFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyAPrivateFolderIsUsed_data()
    {
        QTest::addColumn<bool>("sessionFolder"); // XDG_RUNTIME_DIR set, or the phone's own folder
        QTest::addColumn<int>("made");
        QTest::addColumn<QString>("problem"); // empty: used
        // Each case is added once for the session folder and once for the own folder, giving row
        // names such as "own folder, a file".
        for (bool session : {true, false}) {
            const char* whose = session ? "XDG_RUNTIME_DIR" : "own folder";
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s, %s", whose, what);
            };
            row("private") << session << int(Made::Private) << "";
            row("open to all, made by another start")
                << session << int(Made::OpenToAll) << "is open to other users (mode 0777)";
            row("open to the group") << session << int(Made::OpenToGroup)
                                     << "is open to other users (mode 0750)";
            row("another user's") << session << int(Made::OtherUsers) << "belongs to another user";
            row("a file") << session << int(Made::File) << "is not a folder";
        }
        // A missing folder is treated differently by source: an absent XDG_RUNTIME_DIR folder is
        // refused, while a missing own folder is expected to be made, as the stat check below
        // shows.
        QTest::newRow("XDG_RUNTIME_DIR, missing") << true << int(Made::Missing) << "cannot be used";
        QTest::newRow("own folder, not there yet") << false << int(Made::Missing) << "";
        // A link named by XDG_RUNTIME_DIR is followed, but a link found in place of the own folder
        // is refused.
        QTest::newRow("XDG_RUNTIME_DIR, a link to a private folder") << true << int(Made::Link) << "";
        QTest::newRow("own folder, a link put there") << false << int(Made::Link) << "is not a folder";
    }

    void onlyAPrivateFolderIsUsed()
    {
        QFETCH(bool, sessionFolder);
        QFETCH(int, made);
        QFETCH(QString, problem);
        QTemporaryDir scratch;
        const QString path = scratch.filePath(sessionFolder ? QStringLiteral("runtime") : ownFolderName());
        if (!make(path, Made(made)))
            QSKIP("this user cannot make another user's folder");
        // A fresh environment holds only HOME and, in session rows, XDG_RUNTIME_DIR, so nothing
        // from the test's own environment leaks in.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("HOME"), scratch.path());
        if (sessionFolder)
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path);

        // The second argument is the parent under which the own folder is looked for.
        const RuntimeFolder folder = RuntimeFolder::find(environment, scratch.path());

        if (problem.isEmpty()) {
            QCOMPARE(folder.path, path);
            QVERIFY(folder.problem.isEmpty());
            struct stat info
            {
            };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QCOMPARE(info.st_uid, ::geteuid());
            // Masking with 077 keeps the group and other bits; any of them set would let another
            // user in.
            QCOMPARE(info.st_mode & 077, 0u);
        } else {
            QVERIFY(!folder.usable());
            // The problem names the path, a space, then the reason, as in "<path> is open to other
            // users (mode 0750)".
            QVERIFY2(folder.problem.contains(path + QLatin1Char(' ') + problem), qPrintable(folder.problem));
            QVERIFY(folder.problem.contains(QStringLiteral("The phone does not start.")));
        }
    }

    // An empty or relative XDG_RUNTIME_DIR names no folder: the phone's own is used, never the
    // current folder.
    void anEmptyOrRelativeSessionFolderIsNone_data()
    {
        QTest::addColumn<QString>("session");
        QTest::newRow("empty") << QString();
        QTest::newRow("current folder") << QStringLiteral(".");
        QTest::newRow("relative") << QStringLiteral("run/user");
    }

    void anEmptyOrRelativeSessionFolderIsNone()
    {
        QFETCH(QString, session);
        QTemporaryDir scratch;
        QProcessEnvironment environment;
        // Even an empty value is inserted, so the variable is present but names no usable folder.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session);
        QCOMPARE(RuntimeFolder::find(environment, scratch.path()).path, scratch.filePath(ownFolderName()));
    }
};

QTEST_GUILESS_MAIN(TestRuntimeFolder)
#include "tst_runtimefolder.moc"
