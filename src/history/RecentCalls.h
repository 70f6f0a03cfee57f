#pragma once

#include "common/ViewLink.h"
#include "history/CallLog.h"
#include "history/RecentCallsTreeView.h"

#include <QChar>
#include <QString>

class CallClock;
class ContactList;
class DataFolder;
struct FinishedCallLine;

// How many calls a category keeps, from the preferences' text: its leading decimal digits (a text
// that does not begin with a digit counts as 0), 0 standing for 10, anything above the capacity of
// 100 counting as 100.
int recentCallsLimitValue(const QString& text);

// The recent-calls window's model: the call log, the logging of finished calls and what the window's
// commands do to the log and to the tree.
class RecentCalls
{
public:
    // The contact list names the numbers of logged calls; it must outlive this object.
    RecentCalls(const ContactList& contacts, const CallClock& clock);

    CallLog& log() { return m_log; }
    const CallLog& log() const { return m_log; }

    // The view is forgotten when it is destroyed first.
    void setView(RecentCallsTreeView* view) { m_view.set(view); }

    // The preferences' text, as read at start-up.
    void setRecentCallsLimit(const QString& text) { m_limit = text; }
    const QString& recentCallsLimit() const { return m_limit; }

    // The window's set-up: loads the call log file and builds the tree. False, with the tree left
    // without roots, when the data folder cannot be created.
    bool setUp(const DataFolder& folder);

    // Adds the three roots and, under each, the loaded calls, newest on top.
    void populateView();

    // Logs the call that just ended on a line: missed, cancelled, or connected (dialed or received).
    void updaterecentcall(const FinishedCallLine& line);

    // Logs one call: `kind` 'D' dialed, 'R' received, 'M' missed; any other kind does nothing. An
    // empty number does nothing; the number "adjust" logs nothing and only trims the category to
    // the limit.
    void addRecentCall(const QString& number, const QString& duration, QChar kind);

    // "Delete" on the call in `row` under the root `rootLabel`, whose label is `number`: that very
    // entry leaves the log, and the item leaves the tree. When that entry does not hold `number`
    // (tree and log disagree) nothing changes.
    void deleteCall(const QString& rootLabel, int row, const QString& number);

    // "Delete All Calls" on a root: its category is emptied, in the log and in the tree.
    void deleteAllCalls(const QString& rootLabel);

private:
    void trimTree(const QString& rootLabel, int keep);

    const ContactList& m_contacts;
    const CallClock& m_clock;
    ViewLink<RecentCallsTreeView> m_view;
    QString m_limit;
    CallLog m_log;
};
