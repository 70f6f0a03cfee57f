#include "app/CommandLine.h"

#include <QCommandLineParser>

namespace {

bool isLink(const QString& argument)
{
    const QString scheme = argument.section(QLatin1Char(':'), 0, 0).toLower();
    return argument.contains(QLatin1Char(':')) &&
           (scheme == QStringLiteral("sip") || scheme == QStringLiteral("sips") || scheme == QStringLiteral("tel"));
}

CommandLine usageError(const QString& program, const QString& what)
{
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.output = QStringLiteral("%1: %2 (see %1 --help)").arg(program, what);
    return line;
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quarn, a soft-phone for a prepaid voice service."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("address"),
                                 QStringLiteral("A sip:, sips: or tel: address to put in the number display."),
                                 QStringLiteral("[address]"));
    const QString program = QStringLiteral("quarn");

    if (!parser.parse(arguments))
        return usageError(program, parser.errorText());
    CommandLine line;
    if (parser.isSet(help)) {
        line.action = Action::Help;
        line.output = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = Action::Version;
        line.output = QStringLiteral("Quarn 1.1.3\n");
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(program, QStringLiteral("takes at most one address"));
    if (!positional.isEmpty() && !isLink(positional.first()))
        return usageError(program, QStringLiteral("not a sip:, sips: or tel: address: %1").arg(positional.first()));
    if (!positional.isEmpty())
        line.address = positional.first();
    return line;
}
