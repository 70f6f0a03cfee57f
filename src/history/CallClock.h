#pragma once

#include <QDateTime>
#include <QString>

// The local time at which a finished call is logged. Tests put in a fixed time.
class CallClock
{
public:
    virtual ~CallClock() = default;
    virtual QDateTime now() const = 0;
};

class SystemCallClock : public CallClock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// "HH:MM:SS Ddd Mmm-DD-YYYY" with English day and month names whatever the user's locale, e.g.
// "14:03:27 Thu Dec-14-2023"; empty for an invalid time.
QString formatCallTime(const QDateTime& time);
