/*
 * Provides the shared base widget for the recent-calls and contacts windows. The constructor sizes
 * the window to its skin face and adds the caption and the close button. Subclasses then call
 * `addMenuButton` and `addTree`, which place those widgets relative to the face's white panel. One
 * event filter, installed on the tree, on its viewport and on the widgets passed to
 * `clearSelectionOnPress`, drives the selection and key rules. `m_placed` records whether the
 * window has been positioned yet, so the first `showWhereItWas` centres it and later calls leave
 * it where it was.
 */
#include "ui/sidewindows/SideWindow.h"

#include "ui/AccessibleWindows.h"
#include "ui/WindowPlacement.h"
#include "ui/controls/CKivLabel.h"
#include "ui/controls/CaptionPictureButton.h"
#include "ui/controls/SkinButton.h"
#include "ui/skin/FacePainter.h"
#include "ui/skin/SkinCatalog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidget>
#include <QWindow>

namespace {

constexpr int closePicture = 242;
// This height sets both the caption's height and the vertical centring of the close button.
constexpr int titleBandHeight = 30;
// The face's white panel (x, y, width, height): the tree lives in it, the menu button below it.
constexpr QRect panel(8, 36, 256, 420);

} // namespace

// The window is made translucent so that pixels the face picture leaves transparent show what lies
// behind the window.
SideWindow::SideWindow(const QString& title, int facePicture, int centreOffsetX, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_facePicture(facePicture),
      m_centreOffsetX(centreOffsetX)
{
    registerAccessibleWindows();
    setAttribute(Qt::WA_TranslucentBackground);
    // The size must be set first, because the caption and the close button below are placed from
    // `width()`.
    setFixedSize(SkinCatalog::size(facePicture));
    setWindowTitle(title);

    auto* caption = new CKivLabel(title, this);
    caption->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    caption->setFont(bold);
    // Dark on the pale title band of the skin.
    caption->setTextColor(QColor(0x19, 0x32, 0x4f));
    // The caption stops 60 pixels short of the right edge, which leaves room for the close button.
    caption->setGeometry(16, 0, width() - 60, titleBandHeight);

    auto* close = new SkinButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setControlId(1079);
    close->setToolTip(QStringLiteral("Close"));
    skinButton(*close, closePicture);
    // For a 272-wide face and an 18 by 18 button, the button lands at x = 272 - 18 - 10 = 244 and
    // y = (30 - 18) / 2 + 1 = 7.
    close->move(width() - close->width() - 10, (titleBandHeight - close->height()) / 2 + 1);
    connect(close, &QAbstractButton::clicked, this, &SideWindow::closeWindow);
}

// The panel's bottom is 36 + 420 - 1 = 455, so `below` is 456. For a 502-high face and a 28-high
// button, y = 456 + (502 - 456 - 28) / 2 = 465 and x = 12.
CaptionPictureButton* SideWindow::addMenuButton(const QString& caption, const QString& toolTip)
{
    m_menuButton = new CaptionPictureButton(caption, this);
    m_menuButton->setObjectName(caption);
    m_menuButton->setToolTip(toolTip);
    m_menuButton->setFocusPolicy(Qt::StrongFocus);
    const int below = panel.bottom() + 1;
    m_menuButton->move(panel.left() + 4, below + (height() - below - m_menuButton->height()) / 2);
    return m_menuButton;
}

// With `top` 0, `from` becomes 36 + 6 = 42, giving a tree at x 14 that is 244 wide and 455 - 6 -
// 42 = 407 high. A larger `top`, such as 60, shortens the tree to 389.
void SideWindow::addTree(QTreeWidget* tree, int top)
{
    m_tree = tree;
    const int from = std::max(top, panel.top() + panelInset);
    tree->setGeometry(panel.left() + panelInset, from, panel.width() - 2 * panelInset,
                      panel.bottom() - panelInset - from);
    tree->setHeaderHidden(true);
    tree->setIconSize(QSize(16, 16));
    // Single selection makes `selectedItem`'s first entry the only one.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setStyleSheet(
        QStringLiteral("QTreeWidget { background: white; font-size: 13px; }"
                       "QTreeWidget::item { padding: 2px 0; }"
                       "QTreeWidget::item:selected { background: #cfe2f7; color: #0b2f57; }"));
    tree->installEventFilter(this);
    // Mouse presses reach the viewport rather than the tree, while key presses reach the tree, so
    // both need the filter.
    tree->viewport()->installEventFilter(this);
}

// Must be called only after `addTree`, because `m_tree` is used without a check.
QTreeWidgetItem* SideWindow::selectedItem() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void SideWindow::clearSelectionOnPress(QWidget* widget)
{
    // The press reaches `eventFilter`'s left-button branch, and it is not consumed there.
    widget->installEventFilter(this);
}

void SideWindow::showAt(const QPoint& topLeft)
{
    // Marking the window as placed stops a later `showWhereItWas` from re-centring it.
    m_placed = true;
    move(topLeft);
    showOverOwner();
}

void SideWindow::showWhereItWas()
{
    if (!m_placed) {
        m_placed = true;
        // This centring happens only once; after that, a hidden window keeps its position.
        placeOnScreen(*this, m_centreOffsetX);
    }
    showOverOwner();
}

void SideWindow::showOverOwner()
{
    // A transient window, not a child widget: it keeps its own face, title and close button.
    if (m_owner && m_owner->windowHandle()) {
        // `create()` makes sure this window has a native handle before the transient parent is
        // set. Without an owner, or when the owner has no native window yet, the window is only
        // shown and raised.
        create();
        windowHandle()->setTransientParent(m_owner->windowHandle());
    }
    show();
    raise();
}

void SideWindow::closeWindow()
{
    // The window is hidden before the signal is emitted, so receivers already see it hidden.
    hide();
    Q_EMIT closed();
}

void SideWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFace(painter, m_facePicture);
}

void SideWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clearSelectionAndFocusMenu();
    QWidget::mousePressEvent(event);
}

// Return, Enter and Escape are accepted and dropped here, so they take no action and do not
// propagate further.
void SideWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// A press on the tree's viewport goes to `treePress`. A left press on any other filtered widget
// only clears the selection. The press is never consumed, so the pressed widget still handles it.
bool SideWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (m_tree && watched == m_tree->viewport())
            treePress(*press);
        else if (press->button() == Qt::LeftButton && m_tree)
            m_tree->clearSelection(); // the pressed control keeps the focus it just took
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows these keys before the tree sees them. Delete is not swallowed:
        // it runs `deleteKey` and then continues to the tree.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
        if (key == Qt::Key_Delete)
            deleteKey();
    }
    return QWidget::eventFilter(watched, event);
}

// This runs inside the filter, before the tree handles the same press, so the tree's own click
// handling still applies afterwards. A left press with nothing selected selects the item at the
// viewport's top-left, which is the first visible item. A right press selects the item under the
// pointer, and does nothing over empty space.
void SideWindow::treePress(const QMouseEvent& press)
{
    if (press.button() == Qt::LeftButton && m_tree->selectedItems().isEmpty()) {
        if (QTreeWidgetItem* first = m_tree->itemAt(0, 0))
            m_tree->setCurrentItem(first);
    } else if (press.button() == Qt::RightButton) {
        if (QTreeWidgetItem* item = m_tree->itemAt(press.position().toPoint()))
            m_tree->setCurrentItem(item);
    }
}

void SideWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    clearSelectionAndFocusMenu();
}

// Both members are checked for null because a subclass need not add a tree or a menu button.
void SideWindow::clearSelectionAndFocusMenu()
{
    if (m_tree) {
        m_tree->clearSelection();
        m_tree->setCurrentItem(nullptr);
    }
    if (m_menuButton)
        m_menuButton->setFocus(Qt::OtherFocusReason);
}
