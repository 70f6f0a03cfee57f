#pragma once

#include <QIcon>
#include <QWidget>

class QAbstractButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the recent-calls and contacts windows share: a frameless face of fixed size drawn from the
// skin, a close button in its corner, a first place centred on the screen (shifted sideways by
// `centreOffsetX`), a background that drags the window, and Enter and Escape that never close it.
// Showing the window, and clicking its background, clear the tree's selection and give the focus
// to the menu button.
class SideWindow : public QWidget
{
    Q_OBJECT

public:
    SideWindow(const QString& title, int facePicture, int centreOffsetX, QWidget* parent);

    // Shows the window with its top-left corner at `topLeft`.
    void showAt(const QPoint& topLeft);
    // Shows the window where it last was; the first time at its centred place.
    void showWhereItWas();

    // Hides the window and says so (the close buttons).
    void closeWindow();

Q_SIGNALS:
    void closed();

protected:
    // The menu button below the title band, showing the named picture.
    QPushButton* addMenuButton(const QString& objectName, const QString& toolTip, const QString& picture);
    // Places and styles the tree from `top` down to the bottom of the face.
    void addTree(QTreeWidget* tree, int top);
    // An icon drawn from a picture, sharp at every scale.
    static QIcon pictureIcon(int picture);
    static constexpr int margin = 14;
    QTreeWidget* tree() const { return m_tree; }
    QPushButton* menuButton() const { return m_menuButton; }
    int belowMenuButton() const;
    // The one selected item of the tree, nullptr when nothing is selected.
    QTreeWidgetItem* selectedItem() const;

    // A left click on `widget` clears the tree's selection, like one on the background.
    void clearSelectionOnPress(QWidget* widget);

    // A push button that is only its picture, named for screen readers by its tool tip.
    QPushButton* pictureButton(const QString& objectName, const QString& toolTip, const QIcon& picture, const QSize& size);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tree's Delete key: runs the window's "Delete" (the key then goes on to the tree).
    virtual void deleteKey() = 0;

    void clearSelectionAndFocusMenu();

private:
    // Left press with nothing selected selects the first visible item; right press selects the
    // item under the pointer.
    void treePress(const QMouseEvent& press);
    QPoint centredPlace() const;

    int m_facePicture;
    int m_centreOffsetX;
    bool m_placed = false;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_menuButton = nullptr;
};
