/*
 * Names the three call categories, finds a category by its label, and keeps each category's list
 * within capacity on append and removal.
 */
#include "history/CallLog.h"

QString categoryLabel(CallCategory category)
{
    switch (category) {
    case CallCategory::Dialed:
        return QStringLiteral("Dialed Calls");
    case CallCategory::Received:
        return QStringLiteral("Received Calls");
    case CallCategory::Missed:
        return QStringLiteral("Missed Calls");
    }
    return QString();
}

std::optional<CallCategory> categoryForLabel(const QString& label)
{
    // The match is exact and case-sensitive, so "dialed calls" gives nullopt.
    for (CallCategory category : callCategories) {
        if (categoryLabel(category) == label)
            return category;
    }
    return std::nullopt;
}

bool CallLog::append(CallCategory category, CallLogEntry entry)
{
    QList<CallLogEntry>& entries = list(category);
    // With 100 entries already stored the new one is refused; no older entry is pushed out to make
    // room.
    if (entries.size() >= capacity || entry.number.isEmpty())
        return false;
    entries.append(std::move(entry));
    return true;
}

void CallLog::dropOldest(CallCategory category, int howMany)
{
    QList<CallLogEntry>& entries = list(category);
    // qBound clamps the count to 0..size: -3 removes nothing, and 250 on a list of 40 removes all
    // 40.
    entries.remove(0, qBound(0, howMany, static_cast<int>(entries.size())));
}

void CallLog::removeAt(CallCategory category, int index)
{
    QList<CallLogEntry>& entries = list(category);
    // An index outside the list changes nothing.
    if (index >= 0 && index < entries.size())
        entries.removeAt(index);
}
