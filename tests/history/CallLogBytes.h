#pragma once

#include "RecordBytes.h"
#include "history/CallLog.h"
#include "storage/RecordWriter.h"

#include <QBuffer>

#include <functional>

// Builds stored-file bytes record by record.
// An entry whose texts are derived from its number: "<n> name", n, "<n> time", "<n> duration".
inline CallLogEntry entryFor(const QString& number, bool withDuration = true)
{
    return CallLogEntry{number + QStringLiteral(" name"), number, number + QStringLiteral(" time"),
                        withDuration ? number + QStringLiteral(" duration") : QString()};
}

inline void writeEntry(RecordWriter& w, const CallLogEntry& e, bool withDuration = true)
{
    w.writeString(e.name);
    w.writeString(e.number);
    w.writeString(e.time);
    if (withDuration)
        w.writeString(e.duration);
}
