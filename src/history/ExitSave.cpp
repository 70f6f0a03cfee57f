#include "history/ExitSave.h"

#include "contacts/ContactFile.h"
#include "history/CallLogFile.h"
#include "storage/AccountFile.h"
#include "storage/DataFolder.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Makes the data folder without the diagnostic line: false only when its parent path is missing.
bool makeFolderQuietly(const DataFolder& folder)
{
    const QByteArray native = QFile::encodeName(folder.path());
    return ::mkdir(native.constData(), 0700) == 0 || errno != ENOENT;
}

} // namespace

ExitSave saveContactsAndCallLog(const DataFolder& folder, const ContactList& contacts, const CallLog& log)
{
    if (!makeFolderQuietly(folder))
        return ExitSave::FolderMissing;
    // A contact file that cannot be written abandons the call log too; the account still follows.
    if (saveContacts(folder, contacts) && saveCallLog(folder, log) == CallLogSave::FolderMissing)
        return ExitSave::FolderMissing;
    return ExitSave::Done;
}

ExitSave saveFilesForExit(const DataFolder& folder, const ContactList& contacts, const CallLog& log,
                          const AccountRecord& account, SecretStore& secrets)
{
    if (saveContactsAndCallLog(folder, contacts, log) == ExitSave::FolderMissing)
        return ExitSave::FolderMissing;
    writeAccountFile(folder, account, secrets);
    return ExitSave::Done;
}
