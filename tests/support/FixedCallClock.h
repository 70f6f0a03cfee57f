#pragma once

#include "history/CallClock.h"

#include <QString>

// The roots of the recent-calls tree, as the tests look for them.
inline const QString dialedRoot = QStringLiteral("Dialed Calls");
inline const QString receivedRoot = QStringLiteral("Received Calls");
inline const QString missedRoot = QStringLiteral("Missed Calls");

// A clock that stands at 2:03:27 p.m. on Thursday 14 December 2023 until a test moves it.
class FixedClock : public CallClock
{
public:
    QDateTime time{QDate(2023, 12, 14), QTime(14, 3, 27)};
    QDateTime now() const override { return time; }
};
inline const QString fixedTime = QStringLiteral("14:03:27 Thu Dec-14-2023");
