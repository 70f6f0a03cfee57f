/*
 * Keeps the call log behind the recent-calls window and mirrors it into the tree view. setUp()
 * loads the file, and populateView() builds one root per category. updaterecentcall() turns the
 * state of a finished line into kinds for addRecentCall(), which inserts the tree item and updates
 * the log, trimming both to the preferences' limit. The delete commands map a tree row back to a
 * log index, because the tree shows the newest call on top while the log keeps it last.
 */
#include "history/RecentCalls.h"

#include "contacts/ContactList.h"
#include "history/CallClock.h"
#include "history/CallLogFile.h"
#include "history/CallToolTips.h"
#include "history/FinishedCallLine.h"
#include "history/RecentCallsTreeView.h"

namespace {

constexpr int defaultLimit = 10;

int rootIcon(CallCategory category)
{
    switch (category) {
    case CallCategory::Dialed:
        return CallIcon::dialed;
    case CallCategory::Received:
        return CallIcon::received;
    case CallCategory::Missed:
        return CallIcon::unanswered;
    }
    return CallIcon::unanswered;
}

std::optional<CallCategory> categoryForKind(QChar kind)
{
    switch (kind.unicode()) {
    case 'D':
        return CallCategory::Dialed;
    case 'R':
        return CallCategory::Received;
    case 'M':
        return CallCategory::Missed;
    default:
        return std::nullopt;
    }
}

} // namespace

// "25x" gives 25. For "150", the value reaches 15 and then 150, which is capped at 100. "abc" and
// "" give 0 and so 10. Capping inside the loop keeps a long string of digits from overflowing.
int recentCallsLimitValue(const QString& text)
{
    int value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        if (value > CallLog::capacity) {
            value = CallLog::capacity;
            break;
        }
    }
    return value == 0 ? defaultLimit : value;
}

RecentCalls::RecentCalls(const ContactList& contacts, const CallClock& clock)
    : m_contacts(contacts), m_clock(clock)
{
}

bool RecentCalls::setUp(const DataFolder& folder)
{
    if (!loadCallLog(folder, m_log))
        return false;
    populateView();
    return true;
}

void RecentCalls::populateView()
{
    if (!m_view)
        return;
    for (CallCategory category : callCategories) {
        const QString root = categoryLabel(category);
        m_view->addRoot(root, rootIcon(category));
        for (int i = 0; i < m_log.count(category); ++i) {
            const CallLogEntry& entry = m_log.entry(category, i);
            // The log holds each category oldest first, so inserting every entry on top leaves the
            // newest in row 0.
            m_view->insertFirstChild(root, entry.number, loadedCallIcon(category, entry),
                                     loadedCallToolTip(category, entry));
        }
    }
}

void RecentCalls::updaterecentcall(const FinishedCallLine& line)
{
    if (line.incoming && !line.answered)
        addRecentCall(line.callerNumber, QString(), QLatin1Char('M'));
    if (line.outgoing && !line.answered)
        addRecentCall(line.dialedNumber, QString(), QLatin1Char('D'));
    if (line.connected) {
        if (line.direction == QLatin1Char('I'))
            addRecentCall(line.callerNumber, line.duration, QLatin1Char('R'));
        else if (line.direction == QLatin1Char('C'))
            addRecentCall(line.dialedNumber, line.duration, QLatin1Char('D'));
    }
}

void RecentCalls::addRecentCall(const QString& number, const QString& duration, QChar kind)
{
    const std::optional<CallCategory> category = categoryForKind(kind);
    if (!category || number.isEmpty())
        return;
    const int limit = recentCallsLimitValue(m_limit);
    const bool adjustOnly = number == QLatin1StringView("adjust");
    const QString root = categoryLabel(*category);
    // Without its root (the window's set-up ended early) a call is still logged, only not shown.
    const bool shown = m_view && m_view->hasRoot(root);

    // The name falls back to the number when no contact matches. A missed call stores no duration,
    // whatever was passed in.
    const CallLogEntry entry{m_contacts.nameForNumber(number).value_or(number), number,
                             formatCallTime(m_clock.now()),
                             *category == CallCategory::Missed ? QString() : duration};
    // The item goes on top before any trimming, so when the category is full it is the oldest rows
    // that trimTree removes further down.
    if (!adjustOnly && shown)
        m_view->insertFirstChild(root, number, loggedCallIcon(*category, entry),
                                 loggedCallToolTip(*category, entry));

    const int count = m_log.count(*category);
    if (count < limit) {
        if (!adjustOnly)
            m_log.append(*category, entry);
        return;
    }
    // Worked case with limit 10: a category holding 12 entries (the limit was lowered since) first
    // drops its 2 oldest. It then drops one more to make room, and the new call brings it back to
    // 10. "adjust" stops after the first drop.
    m_log.dropOldest(*category, count - limit);
    if (!adjustOnly) {
        m_log.dropOldest(*category, 1);
        m_log.append(*category, entry);
    }
    if (shown)
        trimTree(root, limit);
}

void RecentCalls::trimTree(const QString& rootLabel, int keep)
{
    // Removing from the last row upwards means no removal shifts a row still to be visited; the
    // rows past `keep` are the oldest calls.
    for (int row = m_view->childCount(rootLabel) - 1; row >= keep; --row)
        m_view->removeChild(rootLabel, row);
}

void RecentCalls::deleteCall(const QString& rootLabel, int row, const QString& number)
{
    const std::optional<CallCategory> category = categoryForLabel(rootLabel);
    if (!category)
        return;
    const int count = m_log.count(*category);
    // Row 0 is the newest entry, which is the log's last. With 5 entries, row 0 maps to index 4
    // and row 4 to index 0.
    const int index = count - 1 - row;
    // Only the entry the user selected may go. Should the tree and the log ever disagree, another
    // call with the same number is not a stand-in for it: nothing is deleted.
    if (index < 0 || index >= count || m_log.entry(*category, index).number != number)
        return;
    m_log.removeAt(*category, index);
    if (m_view)
        m_view->removeChild(rootLabel, row);
}

void RecentCalls::deleteAllCalls(const QString& rootLabel)
{
    const std::optional<CallCategory> category = categoryForLabel(rootLabel);
    if (!category)
        return;
    // The log is emptied even without a view; trimming to 0 removes every child of the root.
    m_log.clear(*category);
    if (m_view)
        trimTree(rootLabel, 0);
}
