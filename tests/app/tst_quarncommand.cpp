#include "app/InstanceChannel.h"
#include "app/SingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// The program in a fresh runtime folder and data folder, offscreen or with no display at all.
// Without `sessionFolder` there is no XDG_RUNTIME_DIR, and the temporary folder is `home`.
QProcess* startQuarn(const QTemporaryDir& home, const QStringList& arguments, bool display = true,
                     bool sessionFolder = true)
{
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    if (!sessionFolder) {
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), home.path());
    }
    environment.insert(QStringLiteral("QUARN_DATA_DIR"), home.filePath(QStringLiteral("data")));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (display)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process->setProcessEnvironment(environment);
    process->start(qEnvironmentVariable("QUARN_PROGRAM"), arguments);
    return process;
}

Run finish(QProcess* process)
{
    Run run;
    // A program that already ended while the test waited for something else counts as finished:
    // waitForFinished() answers false for it.
    const bool finished = process->state() == QProcess::NotRunning || process->waitForFinished(60000);
    if (finished && process->exitStatus() == QProcess::NormalExit)
        run.status = process->exitCode();
    else
        process->kill();
    run.out = QString::fromLocal8Bit(process->readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process->readAllStandardError());
    delete process;
    return run;
}

} // namespace

class TestQuarnCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<bool>("display");
        QTest::newRow("--help, no display") << QStringList{"--help"} << 0 << "--version"
                                            << "" << false;
        QTest::newRow("--version, no display") << QStringList{"--version"} << 0 << "Quarn 1.1.3"
                                               << "" << false;
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "quarn: Unknown option 'frobnicate'." << true;
        QTest::newRow("not a link") << QStringList{"hello"} << 2 << ""
                                    << "not a sip:, sips: or tel: address" << true;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(bool, display);
        QTemporaryDir home;
        const Run run = finish(startQuarn(home, arguments, display));
        QCOMPARE(run.status, status);
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
        QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), qPrintable(run.err));
    }

    // A second start hands its link to the phone that holds the lock and ends, without reading or
    // making anything of its own (not even the data folder).
    void aSecondStartHandsOverAndEnds()
    {
        QTemporaryDir home;
        SingleInstance running(home.path());
        QVERIFY(running.acquire());
        InstanceChannel channel(home.path());
        QVERIFY(channel.listen());
        QSignalSpy requested(&channel, &InstanceChannel::requested);

        QProcess* second = startQuarn(home, {QStringLiteral("sip:100@127.0.0.1")});
        QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 30000);
        QCOMPARE(requested.first().first().toString(), QStringLiteral("sip:100@127.0.0.1"));
        QCOMPARE(finish(second).status, 0);
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data"))));
    }

    // Without XDG_RUNTIME_DIR the lock and the socket are in a private folder of the phone's own, not
    // in the current folder: a second start still finds the running phone. Once that folder is open
    // to others, the phone says so and does not start.
    void withoutASessionFolder()
    {
        QTemporaryDir home;
        const QString own =
            home.filePath(QStringLiteral("quarn-runtime-%1").arg(static_cast<qulonglong>(::geteuid())));
        QVERIFY(::mkdir(QFile::encodeName(own).constData(), 0700) == 0);
        {
            SingleInstance running(own);
            QVERIFY(running.acquire());
            InstanceChannel channel(own);
            QVERIFY(channel.listen());
            QSignalSpy requested(&channel, &InstanceChannel::requested);
            QProcess* second = startQuarn(home, {QStringLiteral("tel:100")}, true, false);
            QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 30000);
            QCOMPARE(requested.first().first().toString(), QStringLiteral("tel:100"));
            QCOMPARE(finish(second).status, 0);
        }

        QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
        const Run run = finish(startQuarn(home, {}, true, false));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(own + QStringLiteral(" is open to other users (mode 0777)")),
                 qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data"))));
    }
};

QTEST_GUILESS_MAIN(TestQuarnCommand)
#include "tst_quarncommand.moc"
