#include "ui/sidewindows/SideWindow.h"

#include "ui/sidewindows/SidePictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QWindow>

namespace {
constexpr int closePicture = 242;
constexpr int titleBandHeight = 34;
constexpr int gap = 10;
} // namespace

SideWindow::SideWindow(const QString& title, int facePicture, int centreOffsetX, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_facePicture(facePicture), m_centreOffsetX(centreOffsetX)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(SidePictures::size(facePicture));
    setWindowTitle(title);

    auto* caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPixelSize(15);
    caption->setFont(bold);
    caption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    caption->setGeometry(margin, 0, width() - 2 * margin - 24, titleBandHeight);

    QPushButton* close = pictureButton(QStringLiteral("closeButton"), QStringLiteral("Close"), pictureIcon(closePicture),
                                       SidePictures::size(closePicture));
    close->move(width() - close->width() - 8, (titleBandHeight - close->height()) / 2);
    connect(close, &QPushButton::clicked, this, &SideWindow::closeWindow);
}

QPushButton* SideWindow::addMenuButton(const QString& objectName, const QString& toolTip, const QString& picture)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(SidePictures::pixmap(picture, ratio));
    m_menuButton = pictureButton(objectName, toolTip, icon, SidePictures::size(picture));
    m_menuButton->move(margin, titleBandHeight + gap);
    return m_menuButton;
}

int SideWindow::belowMenuButton() const
{
    return m_menuButton->geometry().bottom() + 1 + gap;
}

QTreeWidgetItem* SideWindow::selectedItem() const
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QIcon SideWindow::pictureIcon(int picture)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(SidePictures::pixmap(picture, ratio));
    return icon;
}

void SideWindow::addTree(QTreeWidget* tree, int top)
{
    m_tree = tree;
    tree->setGeometry(margin, top, width() - 2 * margin, height() - top - margin);
    tree->setHeaderHidden(true);
    tree->setIconSize(QSize(16, 16));
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setStyleSheet(QStringLiteral("QTreeWidget { background: white; border: 1px solid #9fbfdf; border-radius: 6px;"
                                       " padding: 4px; font-size: 13px; }"
                                       "QTreeWidget::item { padding: 2px 0; }"
                                       "QTreeWidget::item:selected { background: #2b6cb0; color: white; }"));
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
}

void SideWindow::clearSelectionOnPress(QWidget* widget)
{
    widget->installEventFilter(this);
}

QPushButton* SideWindow::pictureButton(const QString& objectName, const QString& toolTip, const QIcon& picture,
                                       const QSize& size)
{
    auto* button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setIcon(picture);
    button->setIconSize(size);
    button->setFixedSize(size);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"
                                         "QPushButton:focus { outline: 1px dotted #1b4f86; }"));
    return button;
}

void SideWindow::showAt(const QPoint& topLeft)
{
    m_placed = true;
    move(topLeft);
    show();
    raise();
}

void SideWindow::showWhereItWas()
{
    if (!m_placed) {
        m_placed = true;
        move(centredPlace());
    }
    show();
    raise();
}

void SideWindow::closeWindow()
{
    hide();
    Q_EMIT closed();
}

QPoint SideWindow::centredPlace() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QPoint(0, 0);
    const QSize area = screen->size();
    return QPoint(area.width() / 2 - width() / 2 + m_centreOffsetX, area.height() / 2 - height() / 2);
}

void SideWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn at the ratio of the device painted on, so the face is sharp on scaled screens and in
    // pictures taken at another scale.
    painter.drawPixmap(0, 0, SidePictures::pixmap(m_facePicture, painter.device()->devicePixelRatioF()));
}

void SideWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        clearSelectionAndFocusMenu();
        if (QWindow* window = windowHandle())
            window->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}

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

bool SideWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (m_tree && watched == m_tree->viewport())
            treePress(*press);
        else if (press->button() == Qt::LeftButton)
            clearSelectionAndFocusMenu();
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return true;
        if (key == Qt::Key_Delete)
            deleteKey();
    }
    return QWidget::eventFilter(watched, event);
}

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

void SideWindow::clearSelectionAndFocusMenu()
{
    if (m_tree) {
        m_tree->clearSelection();
        m_tree->setCurrentItem(nullptr);
    }
    if (m_menuButton)
        m_menuButton->setFocus(Qt::OtherFocusReason);
}
