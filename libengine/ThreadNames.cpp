#include "ThreadNames.h"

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

void nameUnnamedSince(pid_t after, const char* name)
{
    const std::string programName = readName("/proc/self/comm");
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const pid_t id = static_cast<pid_t>(std::atoi(task.path().filename().c_str()));
        if (id <= after || readName(task.path() / "comm") != programName)
            continue;
        // A thread of our own process: its name is ours to set through procfs.
        std::ofstream(task.path() / "comm") << name;
    }
}

} // namespace ThreadNames
