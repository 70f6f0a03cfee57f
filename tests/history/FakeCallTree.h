/*
 * Keeps the recent-calls tree in plain lists that tests can read directly. Roots stay in the order
 * they were added, and each child is put at the front of its root, so the newest call comes first.
 * Every lookup goes through findRoot by label. Only addRoot and hasRoot work when the root is
 * absent; the other methods need it to exist.
 */
#pragma once

#include "history/RecentCallsTreeView.h"

#include <QList>
#include <QStringList>

// The recent-calls tree in memory: roots in order, each with its children, newest first.
class FakeCallTree : public RecentCallsTreeView
{
public:
    struct Item
    {
        QString label;
        int icon;
        QString toolTip;
    };
    struct Root
    {
        QString label;
        int icon;
        QList<Item> children;
    };

    QList<Root> roots;

    // A duplicate label adds a second root, but lookups only ever reach the first one with that
    // label.
    void addRoot(const QString& label, int icon) override { roots.append(Root{label, icon, {}}); }
    bool hasRoot(const QString& label) const override { return findRoot(label) != nullptr; }

    void insertFirstChild(const QString& rootLabel, const QString& label, int icon,
                          const QString& toolTip) override
    {
        root(rootLabel).children.prepend(Item{label, icon, toolTip});
    }

    int childCount(const QString& rootLabel) const override
    {
        return static_cast<int>(findRoot(rootLabel)->children.size());
    }

    void removeChild(const QString& rootLabel, int row) override { root(rootLabel).children.removeAt(row); }

    QStringList labels(const QString& rootLabel) const
    {
        QStringList out;
        for (const Item& item : findRoot(rootLabel)->children)
            out << item.label;
        return out;
    }

    // Gives write access through the const finder. A label that no root has dereferences null, so
    // tests must add the root first.
    Root& root(const QString& label) { return *const_cast<Root*>(findRoot(label)); }

    const Root* findRoot(const QString& label) const
    {
        for (const Root& r : roots) {
            if (r.label == label)
                return &r;
        }
        return nullptr;
    }
};
