/*
 * Turns the program's arguments into a CommandLine value through one parser, parseWith, shared by
 * both entry points. In early mode only --help and --version produce an answer, and everything
 * else comes back as a default Run. In full mode, parse errors and positional arguments are
 * checked too. Failures become UsageError with a ready-made line for standard error.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

namespace {

bool isLink(const QString& argument)
{
    // The scheme is the text before the first colon, lowercased, so "TEL:123" gives "tel". With no
    // colon, section returns the whole argument, which is why the colon test is also needed: a
    // bare "tel" must not pass.
    const QString scheme = argument.section(QLatin1Char(':'), 0, 0).toLower();
    return argument.contains(QLatin1Char(':')) &&
           (scheme == QStringLiteral("sip") || scheme == QStringLiteral("sips") ||
            scheme == QStringLiteral("tel"));
}

CommandLine usageError(const QString& program, const QString& what)
{
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    // For example, "quarn: takes at most one address (see quarn --help)".
    line.output = QStringLiteral("%1: %2 (see %1 --help)").arg(program, what);
    return line;
}

CommandLine parseWith(const QStringList& arguments, bool early)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quarn, a soft-phone for a prepaid voice service."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("address"),
        QStringLiteral("A sip:, sips: or tel: address to put in the number display."),
        QStringLiteral("[address]"));
    const QString program = QStringLiteral("quarn");
    using Action = CommandLine::Action;

    // The result is kept rather than returned at once. Early mode must not turn options this
    // parser does not know (the toolkit's own) into an error, yet it still has to see --help and
    // --version.
    const bool parsed = parser.parse(arguments);
    // --help-all counts as help too; it is the option addHelpOption adds beside --help.
    const bool helpAsked = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    if (early && !helpAsked && !parser.isSet(version))
        return CommandLine{};
    // A parse failure is only an error in full mode. Early mode got this far only because help or
    // version was asked for.
    if (!parsed && !early)
        return usageError(program, parser.errorText());
    CommandLine line;
    if (helpAsked) {
        line.action = Action::Help;
        // Before the application object exists the parser knows no program name.
        line.output = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::Version;
        line.output = QStringLiteral("Quarn 1.1.3\n");
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    // "quarn sip:a tel:b" has two positionals and is refused here, before either is checked as a
    // link.
    if (positional.size() > 1)
        return usageError(program, QStringLiteral("takes at most one address"));
    if (!positional.isEmpty() && !isLink(positional.first()))
        return usageError(program,
                          QStringLiteral("not a sip:, sips: or tel: address: %1").arg(positional.first()));
    if (!positional.isEmpty())
        line.address = positional.first();
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    return parseWith(arguments, false);
}

// Each raw argument is decoded with the local 8-bit encoding, the program name included. This
// matches the program-first list that parse expects.
CommandLine CommandLine::parseEarly(int argc, const char* const* argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parseWith(arguments, true);
}
