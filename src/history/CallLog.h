#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

// One logged call. An entry with an empty number marks a free slot and is never kept.
struct CallLogEntry
{
    QString name; // contact name for the number when logged, else the number
    QString number;
    QString time;     // "HH:MM:SS Ddd Mmm-DD-YYYY"
    QString duration; // "HH:MM:SS"; empty when the call never connected, always empty for missed calls

    bool operator==(const CallLogEntry&) const = default;
};

// The three lists of the log, in their fixed order.
enum class CallCategory
{
    Dialed,
    Received,
    Missed
};

inline constexpr std::array<CallCategory, 3> callCategories{CallCategory::Dialed, CallCategory::Received,
                                                            CallCategory::Missed};

// "Dialed Calls", "Received Calls", "Missed Calls": also the labels of the tree's roots.
QString categoryLabel(CallCategory category);
std::optional<CallCategory> categoryForLabel(const QString& label);

// The call log: per category up to 100 entries, oldest at index 0, newest last.
class CallLog
{
public:
    static constexpr int capacity = 100;

    int count(CallCategory category) const { return static_cast<int>(list(category).size()); }
    const CallLogEntry& entry(CallCategory category, int index) const { return list(category).at(index); }

    // Appends at the end. False, and nothing stored, when the category is full or the number empty.
    bool append(CallCategory category, CallLogEntry entry);

    // Removes the `howMany` oldest entries (all of them when there are fewer).
    void dropOldest(CallCategory category, int howMany);

    // Removes the entry at `index`; later entries move down by one.
    void removeAt(CallCategory category, int index);

    void clear(CallCategory category) { list(category).clear(); }

private:
    QList<CallLogEntry>& list(CallCategory category) { return m_lists[static_cast<size_t>(category)]; }
    const QList<CallLogEntry>& list(CallCategory category) const
    {
        return m_lists[static_cast<size_t>(category)];
    }

    std::array<QList<CallLogEntry>, 3> m_lists;
};
