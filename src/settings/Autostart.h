#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The phone's registration to start when the user logs on.
class Autostart
{
public:
    virtual ~Autostart() = default;

    // False when this user may not change the registration; nothing is then read or written.
    virtual bool canChange() = 0;
    // The registration as it stands; nullopt when there is none or it cannot be read.
    virtual std::optional<QByteArray> current() = 0;
    // Replaces the registration. False when that failed.
    virtual bool write(const QByteArray& entry) = 0;
};

// Makes the registration hold `entry`: read first, and write only when what the phone owns in it
// differs, so an unchanged registration is never touched. The switches a desktop uses to turn an
// entry off (Hidden=true, X-GNOME-Autostart-enabled=false) are the user's: they are kept, and the
// entry is never switched back on. Silent on every failure.
void registerStartAtLogOn(Autostart& autostart, const QByteArray& entry);

// The user's own choice (the tray's "Start at log-on"): the entry, switched on or off the way
// desktops do it (Hidden=true). False when that could not be written.
bool chooseStartAtLogOn(Autostart& autostart, const QByteArray& entry, bool on);

// Whether the registration starts the phone: an entry that no switch turned off.
bool startsAtLogOn(Autostart& autostart);

// The desktop entry that starts the program at `programPath` (an absolute path).
QByteArray autostartEntry(const QString& programPath);

// The value of a desktop entry's Exec key that runs `programPath` with no arguments: quoted where it
// holds a character the launcher would read otherwise.
QString desktopExecValue(const QString& programPath);

// The registration as the XDG autostart entry "org.quarn.Quarn.desktop", named after the application
// as desktops expect, in `autostartFolder` (normally ~/.config/autostart). The folder is made when it
// is missing.
class XdgAutostart : public Autostart
{
public:
    explicit XdgAutostart(QString autostartFolder);

    QString entryPath() const;

    bool canChange() override;
    std::optional<QByteArray> current() override;
    bool write(const QByteArray& entry) override;

private:
    QString m_folder;
};
