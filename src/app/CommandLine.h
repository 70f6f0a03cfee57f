#pragma once

#include <QString>
#include <QStringList>

// What the phone's command line asks for: --help, --version, or a run with at most one sip:, sips:
// or tel: address (the desktop entry's %u). Anything else is a usage error, told on standard error,
// and the process ends with status 2 before anything is shown.
struct CommandLine
{
    enum class Action
    {
        Run,
        Help,
        Version,
        UsageError
    };

    Action action = Action::Run;
    QString address; // Run: the link to hand to the phone, empty for none
    QString output;  // Help, Version: what goes to standard output; UsageError: the line for standard error

    // `arguments` as QCoreApplication::arguments() gives them, the program first.
    static CommandLine parse(const QStringList& arguments);
    // The same on the raw command line, before the application object (and with it the display)
    // exists: only --help and --version are answered, so that they work without a display; anything
    // else (the toolkit's own options among it) is Run, to be parsed again afterwards.
    static CommandLine parseEarly(int argc, const char* const* argv);

    static constexpr int kUsageErrorStatus = 2;
};
