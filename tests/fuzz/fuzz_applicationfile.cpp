// The application preferences file on any bytes: flags act only on a whole file, and the texts fall
// back to their defaults when none was read.
#include "FuzzSupport.h"
#include "settings/ApplicationPreferences.h"
#include "settings/Autostart.h"

namespace {

struct CountingWindow : TopmostWindow
{
    int topmost = 0;
    void makeTopmost() override { ++topmost; }
};

// Start-at-log-on in memory: the fuzz run never touches the desktop's autostart folder.
struct MemoryAutostart : Autostart
{
    std::optional<QByteArray> entry;
    int writes = 0;
    bool canChange() override { return true; }
    std::optional<QByteArray> current() override { return entry; }
    bool write(const QByteArray& newEntry) override
    {
        ++writes;
        entry = newEntry;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::store(applicationFileName, Fuzz::bytes(data, size));
    CountingWindow window;
    MemoryAutostart autostart;
    const QString program = QStringLiteral("/usr/bin/quarn");
    const QString current = QStringLiteral("/home/u");
    const std::optional<ApplicationPreferences> preferences =
        loadApplicationPreferences(Fuzz::dataFolder(), window, autostart, program, current);
    Fuzz::require(preferences.has_value(), "the preferences load");
    Fuzz::require(window.topmost <= 1 && autostart.writes <= 1, "each flag acts at most once");
    if (!preferences->secondFlag)
        Fuzz::require(window.topmost == 0 && autostart.writes == 0, "no flag acts on a partial file");
    if (autostart.entry)
        Fuzz::require(*autostart.entry == autostartEntry(program),
                      "only the program's own entry is registered");
    Fuzz::require(!preferences->recentCallsLimit.isEmpty() && !preferences->workFolder.isEmpty(),
                  "the texts fall back to their defaults");
    return 0;
}
