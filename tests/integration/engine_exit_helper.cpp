// A host of the engine library that ends without dll_shutdown, as a crash handler or a careless host
// might: it loads the library, starts and registers the engine, then returns from main. The test
// that runs it checks that the process still ends cleanly and leaves no engine folder behind.
// Arguments: library path, identity and registrar URI, user, password.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <thread>

namespace {

std::atomic<int> lastStatus{0};

int onRegistration(int, int status)
{
    lastStatus = status;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return 3;
    using Init = void (*)(int, int);
    using Register = int (*)(const char*, const char*, const char*, const char*, const char*, const char*,
                             int, int, int, int, int);
    using SetRegCallback = void (*)(int (*)(int, int));
    auto init = reinterpret_cast<Init>(dlsym(library, "dll_init"));
    auto registerAccount = reinterpret_cast<Register>(dlsym(library, "dll_registerAccount"));
    auto setRegCallback = reinterpret_cast<SetRegCallback>(dlsym(library, "onRegStateCallback"));
    if (!init || !registerAccount || !setRegCallback)
        return 4;
    setRegCallback(&onRegistration);
    init(4, 0);
    registerAccount(argv[2], argv[2], "*", argv[3], argv[4], "", 1, 60, 0, 30, 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lastStatus != 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::printf("%s\n", lastStatus == 200 ? "registered" : "not registered");
    std::fflush(stdout);
    return 0; // no dll_shutdown, no dlclose
}
