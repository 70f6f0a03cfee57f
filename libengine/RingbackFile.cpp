/*
 * Finds the ringback sound next to the shared object that holds this code, trying the build layout
 * first and then the installed one, and returns its full path.
 */
#include "RingbackFile.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

std::string ringbackFile()
{
    Dl_info info{};
    // dladdr on this function's own address names the loaded library file, not the executable, so
    // the search follows wherever the library sits.
    if (dladdr(reinterpret_cast<const void*>(&ringbackFile), &info) == 0 || !info.dli_fname)
        return {};
    const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "sounds/ringback.wav", folder / "../../share/quarn/sounds/ringback.wav"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return std::filesystem::weakly_canonical(candidate, error).string();
    }
    return {};
}
