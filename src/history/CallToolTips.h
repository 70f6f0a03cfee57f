#pragma once

#include "history/CallLog.h"

#include <QString>

// Tool-tip texts of the calls in the recent-calls tree. Calls loaded from the file and calls logged
// while the program runs have always had slightly different texts; both are kept as they were.

// A call read from the file when the window is set up.
QString loadedCallToolTip(CallCategory category, const CallLogEntry& entry);

// A call logged when it ended; a missed call has no duration.
QString loggedCallToolTip(CallCategory category, const CallLogEntry& entry);

// The tree icons of the same two kinds of call: a received call read from the file shows whether it
// connected, a logged one (which always connected) does not.
int loadedCallIcon(CallCategory category, const CallLogEntry& entry);
int loggedCallIcon(CallCategory category, const CallLogEntry& entry);
