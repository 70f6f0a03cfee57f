#pragma once

#include <sys/types.h>

// Names the threads liblinphone starts for a call's media. A new thread takes the name of the
// thread that started it, so they would all be called after the engine's worker.
namespace ThreadNames {

// The calling thread's kernel id.
pid_t currentId();

// Gives `name` to every thread but `worker` that still carries the worker's name.
void nameThreadsStartedBy(pid_t worker, const char* name);

} // namespace ThreadNames
