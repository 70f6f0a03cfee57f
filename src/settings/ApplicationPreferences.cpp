/*
 * Reads and writes the five-record application preferences file through StoredFile. readRecords()
 * pulls three integers and then two texts, in fixed order, into optionals.
 * chooseStartAtLogOnPreference() rewrites the file with only the third record changed and then
 * switches the autostart entry. loadApplicationPreferences() applies the flags to the window and
 * to autostart, and fills in defaults for the texts.
 */
#include "settings/ApplicationPreferences.h"

#include "settings/Autostart.h"
#include "storage/RecordReader.h"
#include "storage/RecordWriter.h"
#include "storage/StoredFile.h"

namespace {

struct Records
{
    std::optional<qint32> alwaysOnTop;
    std::optional<qint32> secondFlag;
    std::optional<qint32> startWithWindows;
    std::optional<QString> recentCallsLimit;
    std::optional<QString> workFolder;

    bool complete() const { return workFolder.has_value(); }
};

Records readRecords(RecordReader& reader)
{
    Records records;
    // Each read after a failed one fails too, so a complete last record means all were read.
    records.alwaysOnTop = reader.readInt();
    records.secondFlag = reader.readInt();
    records.startWithWindows = reader.readInt();
    records.recentCallsLimit = reader.readString();
    records.workFolder = reader.readString();
    return records;
}

} // namespace

bool chooseStartAtLogOnPreference(const DataFolder& folder, Autostart& autostart, const QString& programPath,
                                  bool on)
{
    Records records;
    StoredFile::read(folder, applicationFileName,
                     [&](RecordReader& reader) { records = readRecords(reader); });
    // A partial file is not patched. Every record, including any that were read, is replaced by
    // the defaults before record 3 is set, and the work folder is written empty.
    if (!records.complete())
        records = Records{0, 0, 0, QStringLiteral("10"), QString()};
    const bool saved = StoredFile::write(folder, applicationFileName, [&](RecordWriter& writer) {
        writer.writeInt(*records.alwaysOnTop);
        writer.writeInt(*records.secondFlag);
        writer.writeInt(on ? 1 : 0);
        writer.writeString(*records.recentCallsLimit);
        writer.writeString(*records.workFolder);
    });
    // Runs whether or not the file was saved, so the entry follows the choice even when the write
    // fails. Either failure makes the result false.
    const bool switched = chooseStartAtLogOn(autostart, autostartEntry(programPath), on);
    return saved && switched;
}

std::optional<ApplicationPreferences> loadApplicationPreferences(const DataFolder& folder,
                                                                 TopmostWindow& window, Autostart& autostart,
                                                                 const QString& programPath,
                                                                 const QString& currentFolder)
{
    if (!folder.ensure())
        return std::nullopt;

    ApplicationPreferences preferences;
    StoredFile::read(folder, applicationFileName, [&](RecordReader& reader) {
        const Records records = readRecords(reader);
        // Texts read before a failure keep their values; flags act only on a whole file.
        preferences.recentCallsLimit = records.recentCallsLimit.value_or(QString());
        preferences.workFolder = records.workFolder.value_or(QString());
        if (!records.complete())
            return;
        // Only the value 1 turns a flag on; 0, 2 or a negative value leaves it off.
        if (*records.alwaysOnTop == 1)
            window.makeTopmost();
        preferences.secondFlag = *records.secondFlag == 1;
        if (*records.startWithWindows == 1)
            registerStartAtLogOn(autostart, autostartEntry(programPath));
    });
    // Applies whenever no non-empty text was read, whether the file gave none or stored an empty
    // one. The limit then becomes "10" and the work folder the caller's current folder.
    if (preferences.recentCallsLimit.isEmpty())
        preferences.recentCallsLimit = QStringLiteral("10");
    if (preferences.workFolder.isEmpty())
        preferences.workFolder = currentFolder;
    return preferences;
}
