#pragma once

#include "enginesetup/ExitSequence.h"

class CallLog;
class ContactBook;
class ContactList;
class DataFolder;
class RecentCalls;
class SecretStore;
struct AccountRecord;

// What the files of the exit save came to.
enum class ExitSave
{
    Done,         // the save ran to its end (a file that could not be written is skipped silently)
    FolderMissing // the data folder's parent path does not exist: the program keeps running
};

// The file part of leaving the program, the one routine every way out calls (the exit commands,
// SIGTERM, the end of the session):
// 1. the data folder is made; when its parent path is missing nothing is saved and nothing printed;
// 2. the contact file is written;
// 3. the call log is written, unless the contact file failed; when its own folder check fails the
//    diagnostic line is printed and the routine ends there, leaving the account unsaved;
// 4. the account file is written.
// With Done the caller removes the tray icon and closes the phone window.
ExitSave saveFilesForExit(const DataFolder& folder, const ContactList& contacts, const CallLog& log,
                          const AccountRecord& account, SecretStore& secrets);

// Steps 1 to 3 alone, for an exit that writes the account file its own way.
ExitSave saveContactsAndCallLog(const DataFolder& folder, const ContactList& contacts, const CallLog& log);

// The exit sequence's files: the contacts and the call log of the run, the account it is given.
class ExitFileSave : public ExitSequence::Files
{
public:
    ExitFileSave(const DataFolder& folder, ContactBook& contacts, RecentCalls& recentCalls,
                 SecretStore& secrets)
        : m_folder(folder), m_contacts(contacts), m_recentCalls(recentCalls), m_secrets(secrets)
    {
    }

    bool save(const AccountRecord& account) override;
    void saveWithoutAccount() override;

private:
    const DataFolder& m_folder;
    ContactBook& m_contacts;
    RecentCalls& m_recentCalls;
    SecretStore& m_secrets;
};
