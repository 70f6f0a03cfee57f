#include "settings/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// One "Key=Value" line of the entry's group, or none for a header, a comment or an empty line.
std::optional<std::pair<QByteArray, QByteArray>> keyAndValue(const QByteArray& line)
{
    const qsizetype equals = line.indexOf('=');
    if (line.startsWith('[') || line.startsWith('#') || equals <= 0)
        return std::nullopt;
    return std::pair{line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
}

bool isSwitch(const QByteArray& key)
{
    return key == "Hidden" || key == "X-GNOME-Autostart-enabled";
}

// The lines of an entry that are not the user's switches: what the phone owns.
QList<QByteArray> ownedLines(const QByteArray& entry)
{
    QList<QByteArray> owned;
    for (const QByteArray& line : entry.split('\n')) {
        const auto pair = keyAndValue(line);
        if (!pair || !isSwitch(pair->first))
            owned << line;
    }
    return owned;
}

// The switches as an entry holds them, in its order.
QList<QByteArray> switchLines(const QByteArray& entry)
{
    QList<QByteArray> switches;
    for (const QByteArray& line : entry.split('\n')) {
        const auto pair = keyAndValue(line);
        if (pair && isSwitch(pair->first))
            switches << line;
    }
    return switches;
}

// The phone's entry with the switches of `current` in place of its own.
QByteArray withSwitchesOf(const QByteArray& entry, const QByteArray& current)
{
    QList<QByteArray> lines = ownedLines(entry);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QByteArray> switches = switchLines(current);
    if (switches.isEmpty())
        switches = switchLines(entry);
    return (lines + switches).join('\n') + '\n';
}

bool switchedOff(const QByteArray& entry)
{
    for (const QByteArray& line : switchLines(entry)) {
        const auto pair = keyAndValue(line);
        if ((pair->first == "Hidden" && pair->second == "true") || pair->second == "false")
            return true;
    }
    return false;
}

} // namespace

void registerStartAtLogOn(Autostart& autostart, const QByteArray& entry)
{
    if (!autostart.canChange())
        return;
    const std::optional<QByteArray> current = autostart.current();
    if (!current) {
        autostart.write(entry);
        return;
    }
    if (ownedLines(*current) != ownedLines(entry))
        autostart.write(withSwitchesOf(entry, *current));
}

bool chooseStartAtLogOn(Autostart& autostart, const QByteArray& entry, bool on)
{
    if (!autostart.canChange())
        return false;
    const QByteArray wanted = on ? entry : withSwitchesOf(entry, QByteArrayLiteral("Hidden=true\n"));
    return autostart.current() == wanted || autostart.write(wanted);
}

bool startsAtLogOn(Autostart& autostart)
{
    const std::optional<QByteArray> current = autostart.current();
    return current && !switchedOff(*current);
}

QString desktopExecValue(const QString& programPath)
{
    // Quoting rules of the desktop entry format: an argument that holds a reserved character goes in
    // double quotes, inside which ", `, $ and \ take a backslash. "%" starts a field code and is
    // doubled in any case.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar c : programPath)
        quote = quote || reserved.contains(c);
    QString argument;
    for (QChar c : programPath) {
        if (c == QLatin1Char('%'))
            argument += QStringLiteral("%%");
        else if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                           c == QLatin1Char('\\')))
            argument += QLatin1Char('\\') + c;
        else
            argument += c;
    }
    if (quote)
        argument = QLatin1Char('"') + argument + QLatin1Char('"');

    // The value itself is a string of the format, with its own escapes.
    QString value;
    for (QChar c : argument) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray autostartEntry(const QString& programPath)
{
    return QByteArrayLiteral("[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Quarn\n"
                             "Comment=Starts the Quarn phone when you log on\n"
                             "Exec=") +
           desktopExecValue(programPath).toUtf8() +
           QByteArrayLiteral("\n"
                             "Icon=org.quarn.Quarn\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n");
}

XdgAutostart::XdgAutostart(QString autostartFolder) : m_folder(std::move(autostartFolder)) {}

QString XdgAutostart::entryPath() const
{
    return m_folder + QStringLiteral("/org.quarn.Quarn.desktop");
}

bool XdgAutostart::canChange()
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QFileInfo folder(m_folder);
    const QFileInfo entry(entryPath());
    return folder.isDir() && folder.isWritable() &&
           (!entry.exists() || (entry.isFile() && entry.isWritable()));
}

std::optional<QByteArray> XdgAutostart::current()
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool XdgAutostart::write(const QByteArray& entry)
{
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry);
    return file.commit();
}
