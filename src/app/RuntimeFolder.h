#pragma once

#include <QProcessEnvironment>
#include <QString>

// The folder of the single-instance lock, the socket a second start talks to and the engine's
// temporary folders. Whoever can write there can keep the phone from starting or start a second
// one, so it must be the user's own and closed to everyone else (a folder owned by the user, mode
// 0700 or stricter): the session's XDG_RUNTIME_DIR, or without one a folder "quarn-runtime-<uid>"
// that the phone makes in the temporary folder. A folder that is not private is never used.
struct RuntimeFolder
{
    QString path;    // empty when there is no private folder
    QString problem; // then why, as a line for standard error

    bool usable() const { return !path.isEmpty(); }

    // `temporaryFolder` is where the folder of its own is made when the environment names none.
    static RuntimeFolder find(const QProcessEnvironment& environment, const QString& temporaryFolder);
};
