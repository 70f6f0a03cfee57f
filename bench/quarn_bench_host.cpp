// A minimal host of the engine library for the benchmark: a process of its own, like the console
// clients it is compared with, driven by lines on standard input:
//   register <uri> <user> <password> <keep-alive s>
//   call <uri>
//   hangup
//   quit
// It answers with lines on standard output: "reg <status>", "state <id> <state>". Before each call it
// writes the heap's figures to standard error ("heap in-use <bytes> free <bytes> mmapped <bytes>"),
// so that the memory a run of calls keeps can be told from what the allocator merely holds.
// It also writes the moments of its start to standard error, "at <what> <ns, CLOCK_REALTIME>", for
// the benchmark's breakdown of a cold start: main entered, library loaded, engine started,
// registration asked for, registered.
// Arguments: library path, local SIP port.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <iostream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <time.h>

namespace {

using Init = void (*)(int, int);
using Register = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, int,
                         int, int, int, int);
using MakeCall = int (*)(int, const char*);
using Release = void (*)(int);
using Shutdown = void (*)();
using SetCodec = void (*)(const char*, int);
using SetRegCallback = void (*)(int (*)(int, int));
using SetStateCallback = void (*)(int (*)(int, int));

void mark(const char* what)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "at %s %lld\n", what,
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

int onRegistration(int, int status)
{
    static bool registered = false;
    if (status == 200 && !registered) {
        registered = true;
        mark("registered");
    }
    std::printf("reg %d\n", status);
    std::fflush(stdout);
    return 1;
}

int onState(int callId, int state)
{
    std::printf("state %d %d\n", callId, state);
    std::fflush(stdout);
    return 1;
}

template <typename Function> Function symbol(void* library, const char* name)
{
    auto* found = dlsym(library, name);
    if (!found) {
        std::fprintf(stderr, "missing %s\n", name);
        std::exit(3);
    }
    return reinterpret_cast<Function>(found);
}

} // namespace

int main(int argc, char** argv)
{
    mark("main");
    if (argc != 3)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    mark("loaded");
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    symbol<SetRegCallback>(library, "onRegStateCallback")(&onRegistration);
    symbol<SetStateCallback>(library, "onCallStateCallback")(&onState);
    auto setCodec = symbol<SetCodec>(library, "dll_setCodecPriority");
    auto registerAccount = symbol<Register>(library, "dll_registerAccount");
    auto makeCall = symbol<MakeCall>(library, "dll_makeCall");
    auto release = symbol<Release>(library, "dll_releaseCall");
    setCodec("PCMU/8000/1", 255);
    symbol<Init>(library, "dll_init")(6, std::atoi(argv[2]));
    mark("started");

    int accountId = -1;
    int lastCall = -1;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "register") {
            std::string uri, user, password;
            int keepAlive = 30;
            words >> uri >> user >> password >> keepAlive;
            accountId = registerAccount(uri.c_str(), uri.c_str(), "*", user.c_str(), password.c_str(), "", 1,
                                        300, 0, keepAlive, 1);
            mark("registering");
        } else if (command == "call") {
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "heap in-use %zu free %zu mmapped %zu\n", heap.uordblks, heap.fordblks,
                         heap.hblkhd);
            std::string uri;
            words >> uri;
            lastCall = makeCall(accountId, uri.c_str());
        } else if (command == "hangup") {
            release(lastCall);
        } else if (command == "quit") {
            break;
        }
    }
    symbol<Shutdown>(library, "dll_shutdown")();
    return 0;
}
