#pragma once

#include "ui/controls/WindowDrag.h"

#include <QIcon>
#include <QWidget>

class CaptionPictureButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the recent-calls and contacts windows share: a frameless face of fixed size drawn from the
// skin, its title, a close button in its corner, a first place centred on the screen (shifted
// sideways by `centreOffsetX`), a background that drags the window, and Enter and Escape that
// never close it. Showing the window, and clicking its background, clear the tree's selection and
// give the focus to the menu button. On the tree a left press with nothing selected selects the
// first visible item, and a right press selects the item under the pointer.
class SideWindow : public QWidget
{
    Q_OBJECT

public:
    SideWindow(const QString& title, int facePicture, int centreOffsetX, QWidget* parent);

    // The phone window, which this window belongs to: the desktop keeps it above that window, and
    // where a client cannot place its windows (Wayland) the compositor places it by that window.
    void setOwner(QWidget* owner) { m_owner = owner; }
    // Shows the window with its top-left corner at `topLeft`.
    void showAt(const QPoint& topLeft);
    // Shows the window where it last was; the first time at its centred place.
    void showWhereItWas();

    // Hides the window and says so (the close buttons).
    void closeWindow();

Q_SIGNALS:
    void closed();

protected:
    // The menu button below the tree, drawn from the pictures named after `caption`
    // ("cmdcalls": CMDCALLSU ...).
    CaptionPictureButton* addMenuButton(const QString& caption, const QString& toolTip);
    // Places the tree in the face's white panel, from `top` (0: the panel's top) down.
    void addTree(QTreeWidget* tree, int top = 0);
    // The top of the face's white panel and its inner margin.
    static constexpr int panelTop = 36;
    static constexpr int panelInset = 6;

    QTreeWidget* tree() const { return m_tree; }
    CaptionPictureButton* menuButton() const { return m_menuButton; }
    // The one selected item of the tree, nullptr when nothing is selected.
    QTreeWidgetItem* selectedItem() const;

    // A left click on `widget` clears the tree's selection; the widget keeps the focus it takes.
    void clearSelectionOnPress(QWidget* widget);
    void clearSelectionAndFocusMenu();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tree's Delete key: runs the window's "Delete" (the key then goes on to the tree).
    virtual void deleteKey() = 0;

private:
    // Shows and raises the window, transient for its owner.
    void showOverOwner();
    void treePress(const QMouseEvent& press);

    int m_facePicture;
    int m_centreOffsetX;
    bool m_placed = false;
    QWidget* m_owner = nullptr;
    WindowDrag m_drag{*this};
    QTreeWidget* m_tree = nullptr;
    CaptionPictureButton* m_menuButton = nullptr;
};
