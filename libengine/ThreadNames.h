#pragma once

#include <sys/types.h>

// Names the threads liblinphone starts for a call's media (they carry the host program's name
// otherwise), so that a look at the process shows what each thread is.
namespace ThreadNames {

// The calling thread's kernel id.
pid_t currentId();

// Gives `name` to every thread started after thread `after` that still has the program's own name.
void nameUnnamedSince(pid_t after, const char* name);

} // namespace ThreadNames
