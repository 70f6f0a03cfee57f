#pragma once

#include "storage/DataFolder.h"
#include "storage/RecordReader.h"
#include "storage/RecordWriter.h"

#include <QFileDevice>

#include <functional>

// Whole-file access to one stored file in the data folder.
namespace StoredFile {

// Opens the file for reading and hands the records to `read`. Returns false, without calling it,
// when the folder cannot be made or the file cannot be opened.
bool read(const DataFolder& folder, const QString& fileName, const std::function<void(RecordReader&)>& read);

// Replaces the file whole: the records go to a temporary file that is renamed over the old one only
// when every write succeeded, so a failed save leaves the old file and a shorter file leaves no tail.
// Failures are silent to the user; the result says whether the new file is in place.
bool write(const DataFolder& folder, const QString& fileName, const std::function<void(RecordWriter&)>& write,
           QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner);

} // namespace StoredFile
