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

// When to name them: a call's media threads have just started when its streams run, but liblinphone
// sends the ACK of an answered call only after that state's callback, and naming takes a walk
// through procfs. So the state only notes it, and the worker's next turn names them.
class CallThreadNaming
{
public:
    // Called on the worker thread: the threads to name are the ones it starts.
    void onWorker() { m_worker = ThreadNames::currentId(); }
    void mediaStarted() { m_pending = true; }
    void turn()
    {
        if (!m_pending)
            return;
        m_pending = false;
        ThreadNames::nameThreadsStartedBy(m_worker, "quarn-call");
    }

private:
    pid_t m_worker = 0;
    bool m_pending = false;
};
