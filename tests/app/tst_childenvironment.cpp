#include "app/ApplicationService.h"
#include "app/ProcessHardening.h"
#include "app/RuntimeSettings.h"
#include "common/BrowserOpener.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// The browser the phone opens for the account page runs in the environment the user started the
// phone with: not in the engine's temporary folder (which the phone empties at every start), and
// without the activation tokens that the phone's start or a caller on the session bus brought.
class TestChildEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBrowserGetsTheUsersEnvironment()
    {
        QTemporaryDir scratch;
        const QString seen = scratch.filePath(QStringLiteral("browser-saw"));
        const QString opener = scratch.filePath(QStringLiteral("opener"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n{ echo \"argument=$1\"; env; } > \"$QUARN_TEST_SEEN.part\"\n"
                     "mv \"$QUARN_TEST_SEEN.part\" \"$QUARN_TEST_SEEN\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // The environment the phone was started with.
        QProcessEnvironment start;
        start.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        start.insert(QStringLiteral("TMPDIR"), QStringLiteral("/home/u/tmp"));
        start.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("the-phones-start"));
        start.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("the-phones-start-id"));
        start.insert(QStringLiteral("QUARN_TEST_SEEN"), seen);
        start.insert(QStringLiteral("PULSE_PROP_OVERRIDE"), QStringLiteral("media.role='phone'"));
        const RuntimeSettings settings = RuntimeSettings::fromEnvironment(
            start, QStringLiteral("/usr/bin"), QStringLiteral("/home/u/.local/share"), scratch.path());

        // What the running phone does to its own environment: the engine is given its folder, and a
        // caller on the bus puts its tokens in place for the window system.
        qputenv("TMPDIR", "/home/u/tmp");
        QVERIFY(!prepareEngineTemporaryFolder(settings.runtimeFolder).isEmpty());
        ApplicationService bus;
        QSignalSpy requested(&bus, &ApplicationService::requested);
        bus.Activate({{QStringLiteral("activation-token"), QStringLiteral("chosen-by-a-caller")},
                      {QStringLiteral("desktop-startup-id"), QStringLiteral("chosen-id")}});
        QTRY_COMPARE(requested.size(), 1);
        QCOMPARE(qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), QStringLiteral("chosen-by-a-caller"));

        QVERIFY(BrowserOpener(settings.childEnvironment, opener)
                    .open(QUrl(QStringLiteral("https://accounts.example.test/me?a=b"))));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seen), 10000);
        QFile saw(seen);
        QVERIFY(saw.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(saw.readAll()).split(QLatin1Char('\n'));
        QVERIFY(lines.contains(QStringLiteral("argument=https://accounts.example.test/me?a=b")));
        QVERIFY(lines.contains(QStringLiteral("TMPDIR=/home/u/tmp")));
        for (const QString& line : lines) {
            QVERIFY2(!line.startsWith(QStringLiteral("XDG_ACTIVATION_TOKEN=")), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("DESKTOP_STARTUP_ID=")), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("PULSE_PROP_OVERRIDE=")), qPrintable(line));
        }
    }
};

QTEST_GUILESS_MAIN(TestChildEnvironment)
#include "tst_childenvironment.moc"
