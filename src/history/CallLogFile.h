#pragma once

#include <QLatin1StringView>

class CallLog;
class DataFolder;

inline constexpr QLatin1StringView callLogFileName("CallLog_Quarn.bin");

// Reads the call log file into `log` (emptied first): three counts, then per category its entries,
// oldest first, four texts each (missed calls three). A missing, short or malformed file keeps what
// was read before the failure; a count beyond the capacity reads up to the capacity and skips the
// rest of that category; an entry with an empty number ends its category. False only when the
// data folder cannot be created (the diagnostic line is printed then).
bool loadCallLog(const DataFolder& folder, CallLog& log);

enum class CallLogSave
{
    Saved,
    FolderMissing, // the data folder's parent path does not exist: the diagnostic line was printed
    WriteFailed    // the file could not be written; the old file is left as it was
};

// Replaces the call log file with the three categories.
CallLogSave saveCallLog(const DataFolder& folder, const CallLog& log);
