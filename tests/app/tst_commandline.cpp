/*
 * Checks CommandLine's two parsers. parse takes the whole argument list, program first, and
 * returns an action, the address to open and any text to print. parseEarly reads raw argc/argv
 * before the toolkit removes its own options, and only decides between help, version and running
 * on. An address must be a single sip:, sips: or tel: link, and each error carries the exact
 * message printed.
 */
#include "app/CommandLine.h"

#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("output");
        // Actions are kept as int so the rows fit a plain int column.
        const int run = int(CommandLine::Action::Run);
        const int error = int(CommandLine::Action::UsageError);

        QTest::newRow("nothing") << QStringList{} << run << ""
                                 << "";
        QTest::newRow("a sip link") << QStringList{"sip:100@h"} << run << "sip:100@h"
                                    << "";
        // The scheme is accepted in capitals, but the address is kept exactly as typed.
        QTest::newRow("a tel link, scheme in capitals") << QStringList{"TEL:+123"} << run << "TEL:+123"
                                                        << "";
        // The version text ends with a newline. The error texts in the rows below do not.
        QTest::newRow("version") << QStringList{"--version"} << int(CommandLine::Action::Version) << ""
                                 << "Quarn 1.1.3\n";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << error << ""
                                        << "quarn: Unknown option 'frobnicate'. (see quarn --help)";
        QTest::newRow("two addresses") << QStringList{"sip:1@h", "sip:2@h"} << error << ""
                                       << "quarn: takes at most one address (see quarn --help)";
        QTest::newRow("not a link")
            << QStringList{"http://example.org"} << error << ""
            << "quarn: not a sip:, sips: or tel: address: http://example.org (see quarn --help)";
        // After "--" nothing is read as an option, and the next argument is taken as the address.
        QTest::newRow("a link after --") << QStringList{"--", "sip:-1@h"} << run << "sip:-1@h"
                                         << "";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, address);
        QFETCH(QString, output);
        const CommandLine line =
            CommandLine::parse(QStringList{QStringLiteral("/usr/bin/quarn")} + arguments);
        QCOMPARE(int(line.action), action);
        QCOMPARE(line.address, address);
        QCOMPARE(line.output, output);
    }

    // Before the toolkit took its own options away: only --help and --version are answered.
    void early_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::newRow("version") << QStringList{"--version"} << int(CommandLine::Action::Version);
        QTest::newRow("help among toolkit options")
            << QStringList{"-platform", "offscreen", "-h"} << int(CommandLine::Action::Help);
        QTest::newRow("help with the toolkit's options")
            << QStringList{"--help-all"} << int(CommandLine::Action::Help);
        QTest::newRow("toolkit option and a link")
            << QStringList{"-platform", "offscreen", "sip:1@h"} << int(CommandLine::Action::Run);
        // parseEarly does not reject options it does not know. It returns Run and leaves the
        // decision to parse.
        QTest::newRow("unknown option: decided later")
            << QStringList{"--frobnicate"} << int(CommandLine::Action::Run);
    }

    void early()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        // parseEarly takes C strings. Each argument is encoded to the local 8-bit form and held in
        // bytes, so the pointers in argv stay valid for the call.
        QList<QByteArray> bytes{"quarn"};
        for (const QString& argument : arguments)
            bytes << argument.toLocal8Bit();
        QList<const char*> argv;
        for (const QByteArray& argument : bytes)
            argv << argument.constData();
        QCOMPARE(int(CommandLine::parseEarly(int(argv.size()), argv.constData()).action), action);
    }

    void helpNamesTheOptionsAndTheAddress()
    {
        const CommandLine line = CommandLine::parse({QStringLiteral("quarn"), QStringLiteral("--help")});
        QCOMPARE(line.action, CommandLine::Action::Help);
        // The help text must name both options, the address argument and at least one scheme.
        for (const char* part : {"--help", "--version", "[address]", "sip:"})
            QVERIFY2(line.output.contains(QLatin1String(part)), part);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
