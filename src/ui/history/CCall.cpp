/*
 * Shows the call log as a tree whose top-level items are categories and whose children are calls,
 * and turns menu choices into requests to RecentCalls. setUp hands this window to RecentCalls as
 * its view before loading, so RecentCalls can fill the tree through the RecentCallsTreeView
 * methods. The current selection decides which menu the caption button opens: the call menu for a
 * child, the category menu otherwise. Placing a call writes the number into the host's display,
 * dials, and closes the window.
 */
#include "ui/history/CCall.h"

#include "common/Prompter.h"
#include "history/CallLog.h"
#include "history/RecentCalls.h"
#include "ui/SideWindowHost.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/sidewindows/SideCommands.h"
#include "ui/sidewindows/TreeToolTip.h"
#include "ui/skin/SkinCatalog.h"

#include <QMenu>
#include <QTreeWidget>

namespace {

constexpr int facePicture = 289;
constexpr int placeRightOfCentre = 150;
constexpr int treeToolTipWidth = 2000;
// Pictures of the tree's icons, in icon order (CallIcon).
constexpr std::array<int, 4> iconPictures{248, 246, 247, 374};

// Compares against categoryLabel, so any other text gets "Dialed Call", including a call's own
// label when a child is selected.
QString selectionTitle(const QString& label)
{
    if (label == categoryLabel(CallCategory::Missed))
        return QStringLiteral("UnAnswered Call");
    if (label == categoryLabel(CallCategory::Received))
        return QStringLiteral("Answered Call");
    return QStringLiteral("Dialed Call");
}

} // namespace

CCall::CCall(RecentCalls& calls, SideWindowHost& host, Prompter& prompter, QWidget* parent)
    : SideWindow(QStringLiteral("Recent Calls"), facePicture, placeRightOfCentre, parent), m_calls(calls),
      m_host(host), m_prompter(prompter), m_tree(new QTreeWidget(this)), m_categoryMenu(new QMenu(this)),
      m_callMenu(new QMenu(this))
{
    setObjectName(QStringLiteral("recentCallsWindow"));
    CaptionPictureButton* menu = addMenuButton(QStringLiteral("cmdcalls"), QStringLiteral("Call Options"));
    menu->setControlId(1165);
    connect(menu, &QAbstractButton::clicked, this, &CCall::openMenu);

    m_tree->setObjectName(QStringLiteral("callTree"));
    m_tree->setAccessibleName(QStringLiteral("Recent calls"));
    addTree(m_tree);
    // Icons are loaded once, in the tree's icon order, and indexed by the int icon that addRoot
    // and insertFirstChild receive.
    for (size_t i = 0; i < m_icons.size(); ++i)
        m_icons[i] = SkinCatalog::icon(iconPictures[i]);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CCall::selectionChanged);
    // Only a child item places a call on double-click; a category row does not.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        const QTreeWidgetItem* item = selectedItem();
        if (item && item->parent())
            callSelected();
    });
    // The balloon's text for an item is its first-column label.
    m_toolTip =
        new TreeToolTip(*m_tree, treeToolTipWidth, [](const QTreeWidgetItem& item) { return item.text(0); });

    m_categoryMenu->setObjectName(QStringLiteral("categoryMenu"));
    m_categoryMenu->addAction(QStringLiteral("Delete All Calls"), this, &CCall::deleteAllCalls)
        ->setObjectName(QStringLiteral("deleteAllCallsAction"));
    m_callMenu->setObjectName(QStringLiteral("callMenu"));
    m_callMenu->addAction(QStringLiteral("Delete"), this, &CCall::deleteCall)
        ->setObjectName(QStringLiteral("deleteAction"));
    m_callMenu->addAction(QStringLiteral("Call"), this, &CCall::callSelected)
        ->setObjectName(QStringLiteral("callAction"));

    connect(this, &SideWindow::closed, this, [this] { m_host.recentCallsClosed(); });
}

bool CCall::setUp(const DataFolder& folder)
{
    // The view is set before RecentCalls::setUp so that loading the log can already fill the tree.
    m_calls.setView(this);
    return m_calls.setUp(folder);
}

void CCall::addRoot(const QString& label, int icon)
{
    auto* item = new QTreeWidgetItem(m_tree, QStringList{label});
    // at() throws std::out_of_range for an icon outside 0..3 instead of reading past the array.
    item->setIcon(0, m_icons.at(static_cast<size_t>(icon)));
}

bool CCall::hasRoot(const QString& label) const
{
    return root(label) != nullptr;
}

void CCall::insertFirstChild(const QString& rootLabel, const QString& label, int icon, const QString& toolTip)
{
    QTreeWidgetItem* parent = root(rootLabel);
    if (!parent)
        return;
    // Built without a parent and inserted at row 0, so the newest call comes first and every older
    // call's row grows by one.
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setIcon(0, m_icons.at(static_cast<size_t>(icon)));
    item->setData(0, TreeToolTip::textRole, toolTip);
    parent->insertChild(0, item);
}

int CCall::childCount(const QString& rootLabel) const
{
    const QTreeWidgetItem* parent = root(rootLabel);
    return parent ? parent->childCount() : 0;
}

// An unknown root does nothing; QTreeWidgetItem::child gives null for a row out of range, and
// deleting null does nothing.
void CCall::removeChild(const QString& rootLabel, int row)
{
    if (QTreeWidgetItem* parent = root(rootLabel)) {
        m_toolTip->forget(); // the balloon may be telling about the call that goes
        delete parent->child(row);
    }
}

QTreeWidgetItem* CCall::root(const QString& label) const
{
    // Linear search over the top-level items by first-column text; with duplicate labels the first
    // one wins.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        if (m_tree->topLevelItem(i)->text(0) == label)
            return m_tree->topLevelItem(i);
    }
    return nullptr;
}

void CCall::selectionChanged()
{
    const QTreeWidgetItem* item = selectedItem();
    if (item)
        m_toolTip->setTitle(selectionTitle(item->text(0)));
    // Mode 2 only when the selection is a call; no selection or a category gives 1.
    m_menuMode = item && item->parent() ? 2 : 1;
}

void CCall::openMenu()
{
    const bool selected = selectedItem() != nullptr;
    // With nothing selected the category menu opens with every action disabled.
    QMenu* menu = m_menuMode == 2 ? m_callMenu : m_categoryMenu;
    for (QAction* action : menu->actions())
        action->setEnabled(selected);
    QWidget* button = menuButton();
    // The menu opens below the button, at its bottom-left corner.
    menu->popup(button->mapToGlobal(button->rect().bottomLeft()));
}

void CCall::deleteAllCalls()
{
    const QTreeWidgetItem* item = selectedItem();
    // Without a selection the user is told so and the selection is cleared.
    if (!item) {
        m_prompter.information(noItemSelectedText);
        m_tree->clearSelection();
        return;
    }
    // A call item selected here does nothing; only a category is emptied.
    if (!item->parent())
        m_calls.deleteAllCalls(item->text(0));
}

void CCall::deleteCall()
{
    QTreeWidgetItem* item = selectedItem();
    if (!item) {
        m_prompter.information(noItemSelectedText);
        return;
    }
    // The row within the category is passed with the label so RecentCalls can find the call; a
    // selected category does nothing.
    if (const QTreeWidgetItem* parent = item->parent())
        m_calls.deleteCall(parent->text(0), parent->indexOfChild(item), item->text(0));
}

void CCall::callSelected()
{
    const QTreeWidgetItem* item = selectedItem();
    // Stops when nothing is selected or mayPlaceCall refuses; mayPlaceCall receives the flag that
    // tracks the "Multiple calls" box.
    if (!item || !mayPlaceCall(m_host, m_prompter, m_multipleCallsBoxOpen))
        return;
    m_host.setNumberDisplay(item->text(0));
    m_host.dial();
    closeWindow();
}
