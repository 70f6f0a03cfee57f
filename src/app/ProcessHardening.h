#pragma once

#include <QString>

// Keeps the process's memory (the password, the key that seals it) out of core dumps and away from
// other processes of the same user: no core file, no ptrace attach, /proc/<pid>/mem closed.
void keepMemoryPrivate();

// The engine's private temporary folders go into a folder of this phone's own in the runtime folder,
// beside the single-instance lock. Whatever a crashed run left there is removed first; call it only
// while holding the lock. Returns the folder, for the engine library to be handed (the process
// environment is left alone: the programs the phone starts inherit it); empty when it cannot be made
// (the engine then falls back to the system's temporary folder).
QString prepareEngineTemporaryFolder(const QString& runtimeFolder);
