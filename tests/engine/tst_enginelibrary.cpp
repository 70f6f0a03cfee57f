/*
 * Loads the test engine shared objects built beside the executable, drives them through
 * EngineLibrary, and compares the lines in each test's log file with the calls expected. init
 * gives every test function and data row its own log path before the test runs, so loggedCalls
 * sees only that test's calls. The registration callback is a plain function, so it reports
 * through namespace-level atomics. Other tests cover how the library path is chosen and how a
 * missing library is reported once through the scripted prompter.
 */
#include "ScriptedPrompter.h"
#include "engine/EngineLibrary.h"
#include "engine/EngineLocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// Written by recordRegState; the test reads lastRegStatus right after registerAccount to see the
// status the engine reported.
std::atomic<int> lastRegStatus{0};
std::atomic<int> regCallbacks{0};

// Ignores its first argument, keeps the status, counts the call and answers 1.
int recordRegState(int, int status)
{
    lastRegStatus = status;
    ++regCallbacks;
    return 1;
}

} // namespace

// Loads real shared objects with the engine's C interface (built beside this test) and checks what
// reached them through the log each one writes.
class TestEngineLibrary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Log path of the running test, set afresh by init.
    QString m_log;

    // A log that cannot be opened gives an empty list, so a test whose library never wrote
    // anything compares against no calls.
    QStringList loggedCalls()
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // For example library("partial") gives "<application folder>/TestEngine-partial.so".
    static QString library(const char* variant)
    {
        return QCoreApplication::applicationDirPath() +
               QStringLiteral("/TestEngine-%1.so").arg(QLatin1String(variant));
    }

private Q_SLOTS:
    void init()
    {
        // Named after function and data tag, e.g. "calls-loadsAndCallsByName-.log" for a test
        // without rows, so two rows of one test never share a log.
        m_log = m_dir.filePath(
            QStringLiteral("calls-%1-%2.log")
                .arg(QLatin1String(QTest::currentTestFunction()), QLatin1String(QTest::currentDataTag())));
        // Published in the process environment before the test loads any library.
        qputenv("QUARN_TEST_ENGINE_LOG", QFile::encodeName(m_log));
    }

    // Beside the executable in a build tree, else the installed lib/quarn; a Quarn.so in the current
    // folder is never picked up.
    void findsTheLibraryBesideOrInstalled()
    {
        QTemporaryDir root;
        QDir dir(root.path());
        QVERIFY(dir.mkpath(QStringLiteral("usr/bin")));
        QVERIFY(dir.mkpath(QStringLiteral("work")));
        QFile planted(dir.filePath(QStringLiteral("work/Quarn.so")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        const QString previous = QDir::currentPath();
        // The lookup runs from inside the folder holding the planted Quarn.so, which must not be
        // chosen.
        QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("work"))));
        const QString installed = engineLibraryFor(dir.filePath(QStringLiteral("usr/bin")));
        // Restored before QCOMPARE, since a failing comparison returns from the test at once and
        // would leave later tests in the wrong folder.
        QDir::setCurrent(previous);
        // The installed path is returned although no file was created there.
        QCOMPARE(installed, dir.filePath(QStringLiteral("usr/lib/quarn/Quarn.so")));

        // Once a file exists beside the executable, it wins over the installed path.
        QFile beside(dir.filePath(QStringLiteral("usr/bin/Quarn.so")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        QCOMPARE(engineLibraryFor(dir.filePath(QStringLiteral("usr/bin"))),
                 dir.filePath(QStringLiteral("usr/bin/Quarn.so")));
    }

    void loadsAndCallsByName()
    {
        // The "complete" variant loads without any prompt and has the exports looked up by name.
        EngineLibrary engine(library("complete"));
        ScriptedPrompter prompter;
        QVERIFY(loadEngineLibrary(engine, prompter));
        QVERIFY(prompter.shown.isEmpty());
        QVERIFY(engine.has("dll_makeCall"));
        QVERIFY(!engine.has("dll_noSuchExport"));

        // Set before init, so the log starts with onRegStateCallback.
        engine.setRegStateCallback(&recordRegState);
        engine.init(6, 5060);
        // The non-ASCII user name must arrive intact, and the empty QString argument shows up in
        // the log as "(none)".
        const int accountId = engine.registerAccount(
            QStringLiteral("sip:al\u00e9@reg"), QStringLiteral("sip:al\u00e9@reg"), QStringLiteral("*"),
            QStringLiteral("al\u00e9"), QStringLiteral("pw"), QString(), 1, 300, 4000, 30, 1);
        // 42, 200 and 5 are the answers the complete test engine gives.
        QCOMPARE(accountId, 42);
        QCOMPARE(lastRegStatus.load(), 200);
        QCOMPARE(engine.makeCall(accountId, QStringLiteral("sip:100@reg")), 5);
        engine.dialDtmf(5, QStringLiteral("#"), 1);
        engine.shutdown();

        QCOMPARE(loggedCalls(), QStringList({
                                    QStringLiteral("onRegStateCallback"),
                                    QStringLiteral("dll_init 6 5060"),
                                    QStringLiteral("dll_registerAccount sip:al\u00e9@reg sip:al\u00e9@reg * "
                                                   "al\u00e9 pw (none) 1 300 4000 30 1"),
                                    QStringLiteral("dll_makeCall 42 sip:100@reg"),
                                    QStringLiteral("dll_dialDtmf 5 # 1"),
                                    QStringLiteral("dll_shutdown"),
                                }));
    }

    void missingExportIsNeverCalled()
    {
        EngineLibrary engine(library("partial"));
        ScriptedPrompter prompter;
        QVERIFY(loadEngineLibrary(engine, prompter));
        QVERIFY(!engine.has("dll_makeCall"));
        // Without the export, makeCall answers -1 instead of calling anything.
        QCOMPARE(engine.makeCall(1, QStringLiteral("sip:1@x")), -1);
        engine.dialDtmf(1, QStringLiteral("1"), 1);
        engine.holdCall(1);
        engine.shutdown();
        // Only dll_shutdown reached the library, so makeCall, dialDtmf and holdCall were all
        // skipped.
        QCOMPARE(loggedCalls(), QStringList{QStringLiteral("dll_shutdown")});
    }

    // The engine's folder is handed to it at the load, before anything else; the process
    // environment (which the phone's children inherit) stays as it was. An engine without the
    // export loads and works all the same.
    void theTemporaryFolderIsHandedOverNotSetInTheEnvironment_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QStringList>("calls");
        // With the export, the folder is logged before dll_init, at load time.
        QTest::newRow("engine with the export")
            << "complete"
            << QStringList{QStringLiteral("dll_setTemporaryFolder /run/x/quarn-engine"),
                           QStringLiteral("dll_init 1 0")};
        QTest::newRow("engine without it") << "partial" << QStringList{QStringLiteral("dll_init 1 0")};
    }

    void theTemporaryFolderIsHandedOverNotSetInTheEnvironment()
    {
        QFETCH(QString, variant);
        QFETCH(QStringList, calls);
        // A known value, compared at the end to show that loading and init left TMPDIR untouched.
        qputenv("TMPDIR", "/home/user/tmp");
        EngineLibrary engine(library(qPrintable(variant)));
        // Given before loadEngineLibrary, which is where the export is called.
        engine.setTemporaryFolder(QStringLiteral("/run/x/quarn-engine"));
        ScriptedPrompter prompter;
        QVERIFY(loadEngineLibrary(engine, prompter));
        engine.init(1, 0);
        QCOMPARE(loggedCalls(), calls);
        QCOMPARE(qgetenv("TMPDIR"), QByteArray("/home/user/tmp"));
    }

    void missingLibraryIsReportedOnceAndNothingIsCalled()
    {
        // A file name inside the empty temporary folder, so loading must fail.
        EngineLibrary engine(m_dir.filePath(QStringLiteral("Quarn.so")));
        ScriptedPrompter prompter;
        QVERIFY(!loadEngineLibrary(engine, prompter));
        QCOMPARE(prompter.shown, QStringList{QStringLiteral("Unable to Load DLL")});
        QVERIFY(!engine.isLoaded());
        engine.init(1, 1);
        // On an unloaded library init and shutdown do nothing and registerAccount answers -1.
        QCOMPARE(engine.registerAccount({}, {}, {}, {}, {}, {}, 1, 1, 1, 1, 1), -1);
        engine.shutdown();
        // Calls after the failed load add no second prompt.
        QCOMPARE(prompter.shown.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEngineLibrary)
#include "tst_enginelibrary.moc"
