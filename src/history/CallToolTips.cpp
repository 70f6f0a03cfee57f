/*
 * Builds the tool-tip texts and picks the tree icons for calls in the recent-calls tree, with one
 * pair of functions for calls read from the log file and one for calls logged as they end. Each
 * tip is put together by tip() from padded label lines, and the widths differ by category and by
 * kind of call, so the two sets of texts do not line up the same way.
 */
#include "history/CallToolTips.h"

#include "history/RecentCallsTreeView.h"

namespace {

// One line of a tip: a line break, the label, and spaces up to `width` characters in all.
QString line(QLatin1StringView label, int width, const QString& value)
{
    // The padding counts the leading line break. With label "Name" and width 20, "\nName" is 5
    // characters and gets 15 spaces, so the value starts after 19 visible characters.
    return QString(QLatin1Char('\n') + label).leftJustified(width, QLatin1Char(' ')) + value;
}

// Widths of the Name, Number, Time and Duration lines, and of the comment line's label.
struct Widths
{
    int name;
    int number;
    int time;
    int duration;
    int comments;
};

// Every tip starts and ends with a line break. The Duration line appears only when asked for, and
// the Comments line only for a non-empty comment.
QString tip(const Widths& w, const CallLogEntry& entry, bool withDuration, QLatin1StringView comment)
{
    QString text = line(QLatin1StringView("Name"), w.name, entry.name) +
                   line(QLatin1StringView("Number"), w.number, entry.number) +
                   line(QLatin1StringView("Time"), w.time, entry.time);
    if (withDuration)
        text += line(QLatin1StringView("Duration"), w.duration, entry.duration);
    if (!comment.isEmpty())
        text += line(QLatin1StringView("Comments"), w.comments, QString(comment)) + QLatin1Char('\n');
    else
        text += QLatin1Char('\n');
    return text;
}

} // namespace

QString loadedCallToolTip(CallCategory category, const CallLogEntry& entry)
{
    // A missed call, or any loaded call with no duration, counts as unanswered, and its tip has no
    // Duration line.
    if (category == CallCategory::Missed || entry.duration.isEmpty())
        return tip({20, 18, 22, 0, 15}, entry, false, QLatin1StringView("Unanswered Call"));
    if (category == CallCategory::Dialed)
        return tip({19, 17, 21, 18, 14}, entry, true, QLatin1StringView("Answered Call"));
    return tip({19, 17, 21, 19, 15}, entry, true, QLatin1StringView("Answered Call"));
}

QString loggedCallToolTip(CallCategory category, const CallLogEntry& entry)
{
    // A logged dialed call without a duration was cancelled. Received and missed calls get no
    // Comments line.
    switch (category) {
    case CallCategory::Dialed:
        if (entry.duration.isEmpty())
            return tip({22, 20, 24, 0, 17}, entry, false, QLatin1StringView("Cancelled Call"));
        return tip({21, 19, 23, 20, 16}, entry, true, QLatin1StringView("Answered Call"));
    case CallCategory::Received:
        return tip({21, 19, 23, 21, 0}, entry, true, {});
    case CallCategory::Missed:
        return tip({21, 20, 23, 0, 0}, entry, false, {});
    }
    return QString();
}

int loadedCallIcon(CallCategory category, const CallLogEntry& entry)
{
    // A loaded received call without a duration shows the unanswered icon; every other call gets
    // the same icon a logged call would.
    if (category == CallCategory::Received && entry.duration.isEmpty())
        return CallIcon::unanswered;
    return loggedCallIcon(category, entry);
}

int loggedCallIcon(CallCategory category, const CallLogEntry& entry)
{
    switch (category) {
    case CallCategory::Dialed:
        return entry.duration.isEmpty() ? CallIcon::dialedNoAnswer : CallIcon::dialed;
    case CallCategory::Received:
        return CallIcon::received;
    case CallCategory::Missed:
        return CallIcon::unanswered;
    }
    return CallIcon::unanswered;
}
