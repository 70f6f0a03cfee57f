/*
 * Renames, through the /proc/self/task entries, the threads of this process that still carry the
 * worker's current name, and finds the calling thread's kernel id for that.
 */
#include "ThreadNames.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace ThreadNames {

namespace {

std::string readName(const std::filesystem::path& commFile)
{
    std::ifstream in(commFile);
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

pid_t currentId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

void nameThreadsStartedBy(pid_t worker, const char* name)
{
    const std::filesystem::path tasks = "/proc/self/task";
    const std::string workerName = readName(tasks / std::to_string(worker) / "comm");
    // An unreadable worker name would match every unreadable comm file, so nothing is renamed
    // then.
    if (workerName.empty())
        return;
    // The error code keeps a missing task directory from throwing; the loop then sees no entries.
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const pid_t id = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
        if (id == worker || readName(task.path() / "comm") != workerName)
            continue;
        // A thread of our own process: its name is ours to set through procfs.
        std::ofstream(task.path() / "comm") << name;
    }
}

} // namespace ThreadNames
