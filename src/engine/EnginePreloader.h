#pragma once

#include <QString>

#include <mutex>
#include <thread>

// Loads the engine library on a thread of its own as soon as the phone starts, so that the dynamic
// linker's work (liblinphone and about a hundred libraries behind it, their relocations and
// initialisers) runs while the windows are built and the login dialog waits for the user. The
// phone's own load (EngineLibrary) then finds the library already in the process. wait() joins the
// thread; the destructor does too.
class EnginePreloader
{
public:
    explicit EnginePreloader(const QString& path);
    ~EnginePreloader();
    EnginePreloader(const EnginePreloader&) = delete;
    EnginePreloader& operator=(const EnginePreloader&) = delete;

    // Returns once the library is loaded, or its load failed (the phone's own load then reports why).
    void wait();

private:
    std::mutex m_mutex;
    std::thread m_thread;
};
