#include "history/CallClock.h"

#include <QLocale>

QString formatCallTime(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    // The C locale keeps the day and month names English whatever the user's locale.
    return QLocale::c().toString(time, QStringLiteral("HH:mm:ss ddd MMM-dd-yyyy"));
}
