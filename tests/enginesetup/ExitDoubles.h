/*
 * Test doubles for ExitSequence: the files double keeps every account it is asked to save and can
 * refuse writes, the view writes each window step it is told to take into a list, and ExitRig
 * joins them with registration flags over PhoneRig's model and engine. shutdowns counts
 * dll_shutdown calls made on the engine.
 */
#pragma once

#include "PhoneRig.h"
#include "enginesetup/ExitSequence.h"
#include "enginesetup/RegistrationFlags.h"

// The exit sequence on a registered call model, with its files and its window recorded.

inline const AccountRecord alice{1, QStringLiteral("1234567890"), QStringLiteral("alice"),
                                 QStringLiteral("secret")};

class RecordingFiles : public ExitSequence::Files
{
public:
    bool writable = true;
    QList<AccountRecord> saved;
    int savedWithoutAccount = 0;

    bool save(const AccountRecord& account) override
    {
        // With writable false nothing is kept and save reports failure.
        if (writable)
            saved.append(account);
        return writable;
    }
    void saveWithoutAccount() override { ++savedWithoutAccount; }
};

class RecordingExitView : public ExitSequence::View
{
public:
    QStringList steps;
    bool sideBox = false; // a side window shows its "Multiple calls" box

    AccountRecord account() const override { return alice; }
    bool sideWindowBoxOpen() const override { return sideBox; }
    void leaveWindow() override { steps << QStringLiteral("leave"); }
    void endOpenBoxes() override { steps << QStringLiteral("end boxes"); }
    void quitApplication() override { steps << QStringLiteral("quit"); }
};

struct ExitRig : PhoneRig
{
    RegistrationFlags flags;
    RecordingFiles files;
    RecordingExitView exitView;
    // Declared after flags, files and exitView, so those are built before the ExitSequence takes
    // references to them.
    ExitSequence exits{model.context(), engine, flags, files, exitView};

    int shutdowns() const { return int(engine.callsNamed(QStringLiteral("dll_shutdown")).size()); }
};
