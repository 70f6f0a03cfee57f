#pragma once

#include <QLatin1StringView>
#include <QString>

#include <optional>

class Autostart;
class DataFolder;

inline constexpr QLatin1StringView applicationFileName("application_Quarn.bin");

// The phone window as the preferences reach it.
class TopmostWindow
{
public:
    virtual ~TopmostWindow() = default;
    // Keeps the window above all others, without moving or resizing it.
    virtual void makeTopmost() = 0;
};

// What the preferences leave on the phone window.
struct ApplicationPreferences
{
    std::optional<bool> secondFlag; // unset when the file could not be read whole: the window keeps its own
    QString recentCallsLimit;       // decimal text; "10" when none was read
    QString workFolder;             // the current folder when none was read
};

// Reads the application preferences file and applies it: record 1 = 1 makes the window topmost,
// record 3 = 1 makes the start-at-log-on registration of `programPath`. No flag takes effect unless
// all five records were read. nullopt when the data folder's parent path is missing: the phone
// window's opening stops there.
// The user's choice of the tray's "Start at log-on": record 3 of the file becomes 1 or 0 (the other
// records stay as read; a missing or partial file gets the defaults), and the entry is switched on or
// off. False when either could not be written.
bool chooseStartAtLogOnPreference(const DataFolder& folder, Autostart& autostart, const QString& programPath,
                                  bool on);

std::optional<ApplicationPreferences> loadApplicationPreferences(const DataFolder& folder,
                                                                 TopmostWindow& window, Autostart& autostart,
                                                                 const QString& programPath,
                                                                 const QString& currentFolder);
