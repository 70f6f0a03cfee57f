#pragma once

#include "common/ViewLink.h"

#include <QString>

// The recent-calls tree as the window shows it: one root per category, labelled with the category's
// label, and under it one child per logged call, labelled with the number, newest first. The child
// in row r of a root with n children stands for the entry at index n - 1 - r of the category.
class RecentCallsTreeView : public LinkedView
{
public:
    // Adds a root as the last top-level item.
    virtual void addRoot(const QString& label, int icon) = 0;

    virtual bool hasRoot(const QString& label) const = 0;

    // Inserts a call above the root's other children, with its icon and tool-tip text.
    virtual void insertFirstChild(const QString& rootLabel, const QString& label, int icon,
                                  const QString& toolTip) = 0;

    virtual int childCount(const QString& rootLabel) const = 0;

    // Deletes the child in `row` (0 is the newest).
    virtual void removeChild(const QString& rootLabel, int row) = 0;
};

// The tree's icons.
namespace CallIcon {
inline constexpr int dialed = 0;     // "Dialed Calls", a dialed call that connected
inline constexpr int unanswered = 1; // "Missed Calls", a missed call, a received call that never connected
inline constexpr int received = 2;   // "Received Calls", a received call that connected
inline constexpr int dialedNoAnswer = 3; // a dialed call that never connected
} // namespace CallIcon
