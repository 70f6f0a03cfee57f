/*
 * Checks how the phone's application preferences are read from a record file in its data folder,
 * and how its start-at-log-on entry is kept. Each test builds a temporary data folder or autostart
 * folder and passes it to loadApplicationPreferences or the autostart helpers, using either the
 * fakes below or a real XdgAutostart. It then compares the results, the calls the fakes logged, or
 * the file written. FakeAutostart logs the order of canChange, current and write, so a test can
 * tell a mere comparison from a rewrite. The desktop-file tests also run desktop-file-validate
 * when it is installed.
 */
#include "settings/ApplicationPreferences.h"
#include "settings/Autostart.h"

#include "RecordBytes.h"
#include "TempDataFolder.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Counts makeTopmost calls, so a test sees whether the first flag took effect (one call) or not at
// all (none).
class FakeWindow : public TopmostWindow
{
public:
    int topmostCalls = 0;
    void makeTopmost() override { ++topmostCalls; }
};

// Autostart held in memory: stored is the entry as it stands (an empty optional means none),
// changeable is what canChange answers, and log names each call in the order it came.
class FakeAutostart : public Autostart
{
public:
    bool changeable = true;
    std::optional<QByteArray> stored;
    QStringList log;

    bool canChange() override
    {
        log << QStringLiteral("canChange");
        return changeable;
    }
    std::optional<QByteArray> current() override
    {
        log << QStringLiteral("current");
        return stored;
    }
    bool write(const QByteArray& entry) override
    {
        // Writing always succeeds here and simply replaces the stored entry.
        log << QStringLiteral("write");
        stored = entry;
        return true;
    }
};

// Passed as the program path and the current folder; here is also the work folder expected
// whenever the file gives none.
const QString program = QStringLiteral("/opt/quarn/bin/quarn");
const QString here = QStringLiteral("/home/user/work");

} // namespace

// QTest columns and QFETCH need std::optional<bool> registered as a metatype.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestApplicationPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives whether the file exists and its bytes, then what loading should yield: a
    // makeTopmost call or not, the second flag (empty when never set), the recent-calls text, the
    // work folder and whether an autostart entry ends up stored.
    void readsTheFile_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("topmost");
        QTest::addColumn<std::optional<bool>>("secondFlag");
        QTest::addColumn<QString>("recentCallsLimit");
        QTest::addColumn<QString>("workFolder");
        QTest::addColumn<bool>("autostart");

        // Without a file the limit text defaults to 10, the work folder to here, and no flag is
        // touched.
        QTest::newRow("no file") << false << QByteArray() << false << std::optional<bool>()
                                 << QStringLiteral("10") << here << false;
        QTest::newRow("topmost, 25 calls")
            << true << recordBytes({1, 0, 0, QStringLiteral("25"), QString()}) << true
            << std::optional<bool>(false) << QStringLiteral("25") << here << false;
        // Only 1 counts as set for the first and third records, so 2 and -1 leave topmost and
        // autostart off while the second flag reads false; empty texts keep their defaults.
        QTest::newRow("first record 2 is not set")
            << true << recordBytes({2, 2, -1, QString(), QString()}) << false << std::optional<bool>(false)
            << QStringLiteral("10") << here << false;
        QTest::newRow("every flag, own folder")
            << true << recordBytes({1, 1, 1, QStringLiteral("0"), QStringLiteral("/srv/quarn")}) << true
            << std::optional<bool>(true) << QStringLiteral("0") << QStringLiteral("/srv/quarn") << true;
        // A file that stops after the three flags applies none of them: the flags take effect only
        // once all five records have been read.
        QTest::newRow("ends after the third record")
            << true << recordBytes({1, 1, 1}) << false << std::optional<bool>() << QStringLiteral("10")
            << here << false;
        // The fourth record is kept as soon as it is read, even though the flags before it are
        // still dropped.
        QTest::newRow("ends after the fourth record: the text stays")
            << true << recordBytes({1, 1, 1, QStringLiteral("abc")}) << false << std::optional<bool>()
            << QStringLiteral("abc") << here << false;
        // An extra record after the fifth changes nothing.
        QTest::newRow("bytes after the last record are ignored")
            << true << recordBytes({0, 1, 0, QStringLiteral("5"), QStringLiteral("/w"), 99}) << false
            << std::optional<bool>(true) << QStringLiteral("5") << QStringLiteral("/w") << false;
    }

    void readsTheFile()
    {
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, file);
        QFETCH(bool, topmost);
        QFETCH(std::optional<bool>, secondFlag);
        QFETCH(QString, recentCallsLimit);
        QFETCH(QString, workFolder);
        QFETCH(bool, autostart);

        TempDataFolder data;
        if (fileExists)
            data.writeFile(applicationFileName, file);
        FakeWindow window;
        FakeAutostart registration;
        const auto preferences =
            loadApplicationPreferences(data.folder(), window, registration, program, here);
        QVERIFY(preferences);
        QCOMPARE(window.topmostCalls, topmost ? 1 : 0);
        QCOMPARE(preferences->secondFlag, secondFlag);
        QCOMPARE(preferences->recentCallsLimit, recentCallsLimit);
        QCOMPARE(preferences->workFolder, workFolder);
        QCOMPARE(registration.stored.has_value(), autostart);
        // The autostart object is not even asked when autostart is off or the file ends early, so
        // its log must stay empty.
        if (!autostart)
            QVERIFY(registration.log.isEmpty()); // not even looked at
        else
            QCOMPARE(*registration.stored, autostartEntry(program));
    }

    void missingDriveStopsTheOpening()
    {
        TempDataFolder data;
        FakeWindow window;
        FakeAutostart registration;
        // The data folder's parent does not exist, so loading gives no preferences at all rather
        // than defaults.
        QVERIFY(!loadApplicationPreferences(DataFolder(data.root() + QStringLiteral("/missing/Quarn")),
                                            window, registration, program, here));
    }

    void registrationComparesThenWrites()
    {
        FakeAutostart registration;
        const QByteArray entry = autostartEntry(program);
        // Nothing is stored yet, so the entry is compared and then written.
        registerStartAtLogOn(registration, entry);
        QCOMPARE(registration.log, (QStringList{QStringLiteral("canChange"), QStringLiteral("current"),
                                                QStringLiteral("write")}));

        registration.log.clear();
        // The same entry again compares equal, so there is no write.
        registerStartAtLogOn(registration, entry);
        QCOMPARE(registration.log, (QStringList{QStringLiteral("canChange"), QStringLiteral("current")}));

        registration.log.clear();
        registration.stored = entry.toLower(); // differs only in case: still rewritten
        registerStartAtLogOn(registration, entry);
        // The comparison is byte for byte, so the lower-case copy is replaced by the entry.
        QCOMPARE(registration.stored, std::optional<QByteArray>(entry));

        registration.log.clear();
        registration.changeable = false;
        registration.stored.reset();
        // When canChange says no, neither current nor write is called and nothing is stored.
        registerStartAtLogOn(registration, entry);
        QCOMPARE(registration.log, QStringList{QStringLiteral("canChange")});
        QVERIFY(!registration.stored);
    }

    void xdgEntryIsWrittenOnlyWhenItDiffers()
    {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("config/autostart"));
        XdgAutostart registration(folder);
        const QByteArray entry = autostartEntry(program);
        registerStartAtLogOn(registration, entry);
        QFile file(registration.entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), entry);
        file.close();

        // Backdate the file by three days; an unchanged entry must leave that time as it is,
        // compared to the second.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        registerStartAtLogOn(registration, entry);
        QCOMPARE(QFileInfo(registration.entryPath()).lastModified().toUTC().toSecsSinceEpoch(),
                 old.toSecsSinceEpoch());

        // A different program path changes the entry, so the file is written and its time moves
        // forward.
        registerStartAtLogOn(registration, autostartEntry(QStringLiteral("/usr/bin/quarn")));
        QVERIFY(QFileInfo(registration.entryPath()).lastModified().toUTC() > old);
    }

    void theUsersSwitchIsKept_data()
    {
        QTest::addColumn<QByteArray>("switchLine");
        QTest::newRow("hidden") << QByteArray("Hidden=true");
        QTest::newRow("gnome's own") << QByteArray("X-GNOME-Autostart-enabled=false");
    }

    void theUsersSwitchIsKept()
    {
        // The desktop switched the entry off: the phone's start neither rewrites it nor switches it on.
        QFETCH(QByteArray, switchLine);
        QTemporaryDir home;
        XdgAutostart registration(home.filePath(QStringLiteral("autostart")));
        QVERIFY(registration.entryPath().endsWith(QLatin1String("/autostart/org.quarn.Quarn.desktop")));
        QByteArray off = autostartEntry(program);
        // Swap the enabled line for the row's switch-off line and keep the rest of the entry.
        off.replace("X-GNOME-Autostart-enabled=true\n", "");
        off += switchLine + '\n';
        QVERIFY(registration.canChange()); // makes the folder
        QVERIFY(registration.write(off));
        QVERIFY(!startsAtLogOn(registration));
        registerStartAtLogOn(registration, autostartEntry(program));
        QCOMPARE(registration.current(), std::optional<QByteArray>(off));

        // The program moved: the entry follows it, still switched off.
        const QString moved = QStringLiteral("/usr/bin/quarn");
        registerStartAtLogOn(registration, autostartEntry(moved));
        const QByteArray now = registration.current().value_or(QByteArray());
        QVERIFY(now.contains("Exec=/usr/bin/quarn\n"));
        QVERIFY(now.contains(QByteArray(switchLine + '\n')));
        QVERIFY(!startsAtLogOn(registration));
        // Registering the moved program a second time writes nothing new.
        registerStartAtLogOn(registration, autostartEntry(moved));
        QCOMPARE(registration.current(), std::optional<QByteArray>(now));
    }

    void theUsersChoiceSwitchesTheEntry()
    {
        QTemporaryDir home;
        XdgAutostart registration(home.filePath(QStringLiteral("autostart")));
        const QByteArray entry = autostartEntry(program);
        // With no file yet, the entry reads as not starting at log-on.
        QVERIFY(!startsAtLogOn(registration));
        QVERIFY(chooseStartAtLogOn(registration, entry, true));
        QCOMPARE(registration.current(), std::optional<QByteArray>(entry));
        QVERIFY(startsAtLogOn(registration));
        QVERIFY(entry.contains("Icon=org.quarn.Quarn\n"));

        // Switching off keeps the entry but makes Hidden=true its last line.
        QVERIFY(chooseStartAtLogOn(registration, entry, false));
        QVERIFY(!startsAtLogOn(registration));
        QVERIFY(registration.current().value_or(QByteArray()).endsWith("Hidden=true\n"));
        // The next start leaves it off.
        registerStartAtLogOn(registration, entry);
        QVERIFY(!startsAtLogOn(registration));

        QVERIFY(chooseStartAtLogOn(registration, entry, true));
        QVERIFY(startsAtLogOn(registration));
    }

    void xdgEntryNeedsAFolderItCanMake()
    {
        QTemporaryDir home;
        QFile blocker(home.filePath(QStringLiteral("config")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
        blocker.close();
        // The path's parent is a regular file, so the autostart folder cannot be made; canChange
        // says no and registration writes nothing.
        XdgAutostart registration(home.filePath(QStringLiteral("config/autostart")));
        QVERIFY(!registration.canChange());
        registerStartAtLogOn(registration, autostartEntry(program));
        QVERIFY(!QFileInfo::exists(registration.entryPath()));
    }

    void switchedOffEntryPassesTheValidator()
    {
        // The validator must exit with 0 and print nothing for the switched-off entry; the test is
        // skipped where the tool is missing.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir dir;
        XdgAutostart registration(dir.path());
        QVERIFY(chooseStartAtLogOn(registration, autostartEntry(program), false));
        QProcess process;
        process.start(validator, {registration.entryPath()});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }

    // Expected Exec values: a space needs double quotes, and a percent is doubled without quotes.
    // Inside quotes a dollar sign or double quote gets two backslashes and a backslash becomes
    // four, since quoting escapes each once and the desktop file's string escaping doubles every
    // backslash.
    void execValueIsQuotedWhereNeeded_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/quarn") << QStringLiteral("/usr/bin/quarn");
        QTest::newRow("space") << QStringLiteral("/opt/My Phone/quarn")
                               << QStringLiteral("\"/opt/My Phone/quarn\"");
        QTest::newRow("percent") << QStringLiteral("/opt/100%/quarn") << QStringLiteral("/opt/100%%/quarn");
        QTest::newRow("dollar and quote")
            << QStringLiteral("/opt/$x\"y/quarn") << QStringLiteral("\"/opt/\\\\$x\\\\\"y/quarn\"");
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/quarn")
                                   << QStringLiteral("\"/opt/a\\\\\\\\b/quarn\"");
    }

    void execValueIsQuotedWhereNeeded()
    {
        QFETCH(QString, path);
        QFETCH(QString, value);
        QCOMPARE(desktopExecValue(path), value);
    }

    void entryPassesTheValidator()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        QTemporaryDir dir;
        XdgAutostart registration(dir.path());
        // A path with a space, a percent and a dollar sign exercises each kind of escaping at
        // once, in a file the validator must accept.
        QVERIFY(registration.write(autostartEntry(QStringLiteral("/opt/My Phone/100% $quarn"))));
        QProcess process;
        process.start(validator, {registration.entryPath()});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestApplicationPreferences)
#include "tst_applicationpreferences.moc"
