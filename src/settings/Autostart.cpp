#include "settings/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void registerStartAtLogOn(Autostart& autostart, const QByteArray& entry)
{
    if (!autostart.canChange())
        return;
    if (autostart.current() != entry)
        autostart.write(entry);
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
        else if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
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
                             "Exec=")
        + desktopExecValue(programPath).toUtf8()
        + QByteArrayLiteral("\n"
                            "Terminal=false\n"
                            "X-GNOME-Autostart-enabled=true\n");
}

XdgAutostart::XdgAutostart(QString autostartFolder) : m_folder(std::move(autostartFolder)) {}

QString XdgAutostart::entryPath() const
{
    return m_folder + QStringLiteral("/KivSoftPhone.desktop");
}

bool XdgAutostart::canChange()
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QFileInfo folder(m_folder);
    const QFileInfo entry(entryPath());
    return folder.isDir() && folder.isWritable() && (!entry.exists() || (entry.isFile() && entry.isWritable()));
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
