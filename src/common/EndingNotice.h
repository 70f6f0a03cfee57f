#pragma once

#include <QString>

// Why the program ends when the user did not ask it to (a signal, the desktop session's end, the
// service refusing the account, an automatic sign-in that did not register): one line on standard
// error, so that an end nobody asked for can be told from a crash afterwards. The user's own Close,
// Exit and Escape say nothing.
void tellEnding(const QString& reason);

// The line for a termination signal, named as the system names it ("SIGTERM").
QString signalEndingReason(int signalNumber);
