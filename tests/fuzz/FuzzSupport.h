#pragma once

// What the fuzz targets share: the input stored as a file in a private data folder, and checks
// that end the run in a way libFuzzer records as a crash, with the input that caused it.
#include "storage/DataFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// One data folder for the whole run, in memory where the system offers a place: every save ends
// with a sync to disk, which would otherwise cost more than the rest of the input.
inline const DataFolder& dataFolder()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/quarn-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/quarn-fuzz-XXXXXX"));
    static const DataFolder folder(dir.path() + QStringLiteral("/Quarn"));
    return folder;
}

inline void store(QLatin1StringView fileName, const QByteArray& content)
{
    require(dataFolder().ensure(), "the data folder can be made");
    QFile file(dataFolder().filePath(fileName));
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file can be written");
    require(file.write(content) == content.size(), "the whole input is written");
}

inline QByteArray stored(QLatin1StringView fileName)
{
    QFile file(dataFolder().filePath(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Quiet logging: a debug line per input would cost more than the input itself.
inline void quietLogging()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
}

} // namespace Fuzz
