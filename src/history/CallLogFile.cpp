#include "history/CallLogFile.h"

#include "history/CallLog.h"
#include "storage/StoredFile.h"

namespace {

// The texts of one entry in file order; a missed call has no duration in the file.
template <typename Entry> auto fields(Entry& entry)
{
    return std::array{&entry.name, &entry.number, &entry.time, &entry.duration};
}

int fieldCount(CallCategory category)
{
    return category == CallCategory::Missed ? 3 : 4;
}

// Reads one entry; fields after a failed read stay empty.
CallLogEntry readEntry(RecordReader& reader, CallCategory category)
{
    CallLogEntry entry;
    const auto texts = fields(entry);
    for (int i = 0; i < fieldCount(category); ++i) {
        std::optional<QString> text = reader.readString();
        if (!text)
            break;
        *texts[static_cast<size_t>(i)] = std::move(*text);
    }
    return entry;
}

} // namespace

bool loadCallLog(const DataFolder& folder, CallLog& log)
{
    for (CallCategory category : callCategories)
        log.clear(category);
    if (!folder.ensure())
        return false;
    StoredFile::read(folder, callLogFileName, [&](RecordReader& reader) {
        std::array<qint32, 3> counts{};
        for (qint32& count : counts) {
            const std::optional<qint32> value = reader.readInt();
            if (!value)
                return;
            count = *value;
        }
        for (CallCategory category : callCategories) {
            bool ended = false;
            const qint32 count = counts[static_cast<size_t>(category)];
            // Every entry the count names is read, so that the next category starts in the right
            // place; only those within the capacity and before the first empty number are kept.
            for (qint32 i = 0; i < count && !reader.failed(); ++i) {
                CallLogEntry entry = readEntry(reader, category);
                if (entry.number.isEmpty())
                    ended = true;
                if (!ended && log.count(category) < CallLog::capacity)
                    log.append(category, std::move(entry));
            }
        }
    });
    return true;
}

CallLogSave saveCallLog(const DataFolder& folder, const CallLog& log)
{
    if (!folder.ensure())
        return CallLogSave::FolderMissing;
    const bool written = StoredFile::write(folder, callLogFileName, [&](RecordWriter& writer) {
        for (CallCategory category : callCategories)
            writer.writeInt(log.count(category));
        for (CallCategory category : callCategories) {
            for (int i = 0; i < log.count(category); ++i) {
                const auto texts = fields(log.entry(category, i));
                for (int f = 0; f < fieldCount(category); ++f)
                    writer.writeString(*texts[static_cast<size_t>(f)]);
            }
        }
    });
    return written ? CallLogSave::Saved : CallLogSave::WriteFailed;
}
