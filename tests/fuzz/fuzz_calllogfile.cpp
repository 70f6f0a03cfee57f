// The call log file on any bytes: at most 100 calls per category, none without a number, and a log
// saved back loads the same and saves to the same bytes.
#include "FuzzSupport.h"
#include "history/CallLog.h"
#include "history/CallLogFile.h"

namespace {

bool sameLog(const CallLog& a, const CallLog& b)
{
    for (CallCategory category : callCategories) {
        if (a.count(category) != b.count(category))
            return false;
        for (int n = 0; n < a.count(category); ++n) {
            if (!(a.entry(category, n) == b.entry(category, n)))
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::store(callLogFileName, Fuzz::bytes(data, size));
    CallLog log;
    Fuzz::require(loadCallLog(Fuzz::dataFolder(), log), "the call log loads");
    for (CallCategory category : callCategories) {
        Fuzz::require(log.count(category) <= CallLog::capacity, "no more calls than a category holds");
        for (int n = 0; n < log.count(category); ++n)
            Fuzz::require(!log.entry(category, n).number.isEmpty(), "every call has a number");
    }

    Fuzz::require(saveCallLog(Fuzz::dataFolder(), log) == CallLogSave::Saved, "the log is saved back");
    const QByteArray saved = Fuzz::stored(callLogFileName);
    CallLog again;
    Fuzz::require(loadCallLog(Fuzz::dataFolder(), again), "the saved file loads");
    Fuzz::require(sameLog(log, again), "a log saved back loads the same");
    Fuzz::require(saveCallLog(Fuzz::dataFolder(), again) == CallLogSave::Saved, "the log is saved again");
    Fuzz::require(Fuzz::stored(callLogFileName) == saved, "the same log saves to the same bytes");
    return 0;
}
