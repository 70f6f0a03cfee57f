#pragma once

#include "history/RecentCallsTreeView.h"
#include "ui/sidewindows/SideWindow.h"

#include <QIcon>

#include <array>

class DataFolder;
class Prompter;
class QMenu;
class QTreeWidgetItem;
class RecentCalls;
class SideWindowHost;
class TreeToolTip;

// The recent-calls window: the call log as a tree of three categories, newest call first, with a
// menu to delete one call or a whole category and to call a number again through the phone window.
class CCall : public SideWindow, public RecentCallsTreeView
{
    Q_OBJECT

public:
    CCall(RecentCalls& calls, SideWindowHost& host, Prompter& prompter, QWidget* parent = nullptr);

    // The window's set-up: loads the call log and fills the tree. False when the data folder
    // cannot be created; the tree then stays without roots.
    bool setUp(const DataFolder& folder);

    // True while the "Multiple calls are not allowed" box is open.
    bool multipleCallsBoxOpen() const { return m_multipleCallsBoxOpen; }

    // The menu commands: "Delete All Calls", "Delete", "Call".
    void deleteAllCalls();
    void deleteCall();
    void callSelected();

    void addRoot(const QString& label, int icon) override;
    bool hasRoot(const QString& label) const override;
    void insertFirstChild(const QString& rootLabel, const QString& label, int icon,
                          const QString& toolTip) override;
    int childCount(const QString& rootLabel) const override;
    void removeChild(const QString& rootLabel, int row) override;

protected:
    void deleteKey() override { deleteCall(); }

private:
    QTreeWidgetItem* root(const QString& label) const;
    void selectionChanged();
    void openMenu();

    RecentCalls& m_calls;
    SideWindowHost& m_host;
    Prompter& m_prompter;
    QTreeWidget* m_tree;
    TreeToolTip* m_toolTip;
    QMenu* m_categoryMenu;
    QMenu* m_callMenu;
    std::array<QIcon, 4> m_icons;
    int m_menuMode = 1;
    bool m_multipleCallsBoxOpen = false;
};
