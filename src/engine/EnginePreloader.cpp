#include "engine/EnginePreloader.h"

#include <dlfcn.h>

EnginePreloader::EnginePreloader(const QString& path)
{
    const QByteArray file = path.toLocal8Bit();
    try {
        m_thread = std::thread([file] {
            // The flags EngineLibrary loads with (every symbol resolved now, none made global), so
            // that its load only takes another reference. The handle is never closed: the library
            // stays for the life of the process.
            dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        });
    } catch (const std::system_error&) {
        // No thread: the phone loads the library itself, as it would without this.
    }
}

EnginePreloader::~EnginePreloader()
{
    wait();
}

void EnginePreloader::wait()
{
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable())
        m_thread.join();
}
