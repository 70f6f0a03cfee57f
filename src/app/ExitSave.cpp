/*
 * Writes the files kept at exit: contacts and call log first, then the account file through the
 * secret store. A folder that cannot be made, or a call log save reporting FolderMissing, stops
 * everything before the account is written. ExitFileSave supplies the exit sequence with the live
 * contact book and recent calls.
 */
#include "app/ExitSave.h"

#include "contacts/ContactBook.h"
#include "contacts/ContactFile.h"
#include "history/CallLogFile.h"
#include "history/RecentCalls.h"
#include "storage/AccountFile.h"
#include "storage/DataFolder.h"

ExitSave saveContactsAndCallLog(const DataFolder& folder, const ContactList& contacts, const CallLog& log)
{
    if (!folder.ensureQuietly())
        return ExitSave::FolderMissing;
    // Each file stands on its own: a contact file that cannot be written must not cost the run's calls.
    saveContacts(folder, contacts);
    // The call log's own folder check ends the routine here, so a FolderMissing from it leaves the
    // account file unwritten.
    if (saveCallLog(folder, log) == CallLogSave::FolderMissing)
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

bool ExitFileSave::save(const AccountRecord& account)
{
    return saveFilesForExit(m_folder, m_contacts.contacts(), m_recentCalls.log(), account, m_secrets) ==
           ExitSave::Done;
}

// The same contact and call-log save, with its result dropped, for exits whose account file is
// handled elsewhere.
void ExitFileSave::saveWithoutAccount()
{
    saveContactsAndCallLog(m_folder, m_contacts.contacts(), m_recentCalls.log());
}
