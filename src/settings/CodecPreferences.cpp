#include "settings/CodecPreferences.h"

#include "engine/EngineApi.h"
#include "storage/StoredFile.h"

namespace {

constexpr int listCapacity = 30;

void applyDefaults(EngineApi& engine)
{
    engine.setCodecPriority(QStringLiteral("G729/8000/1"), 255);
    engine.setCodecPriority(QStringLiteral("G723/8000/1"), 0);
    engine.setCodecPriority(QStringLiteral("PCMU/8000/1"), 0);
    engine.setCodecPriority(QStringLiteral("PCMA/8000/1"), 0);
}

// Reads one list and applies each entry as soon as it is read. `priority` gives the priority of
// the entry at a position. False when the list cannot be read whole.
template <typename Priority> bool applyList(RecordReader& reader, EngineApi& engine, Priority priority)
{
    const std::optional<qint32> count = reader.readInt();
    if (!count || *count > listCapacity)
        return false;
    for (qint32 i = 0; i < *count; ++i) {
        const std::optional<QString> codec = reader.readString();
        if (!codec)
            return false;
        engine.setCodecPriority(*codec, priority(i));
    }
    return true; // a negative count is an empty list
}

} // namespace

void applyCodecPreferences(EngineApi& engine, const DataFolder& folder)
{
    applyDefaults(engine);
    if (!folder.ensure())
        return; // the defaults stay
    bool complete = false;
    StoredFile::read(folder, codecFileName, [&](RecordReader& reader) {
        complete = applyList(reader, engine, [](qint32 i) { return 255 - int(i); }) &&
                   applyList(reader, engine, [](qint32) { return 0; });
    });
    if (!complete)
        applyDefaults(engine);
}
