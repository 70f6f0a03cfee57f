/*
 * Shows a hover balloon for a QTreeWidget. The constructor builds the icon, title and text labels
 * and installs a filter on the tree's viewport. Mouse moves there call `hover`, which refills and
 * repositions the balloon only when the item under the pointer changes, then restarts the
 * single-shot auto-pop timer. Leaving or hiding the viewport, or hovering over empty space, calls
 * `forget`, which hides the balloon and clears the last item. The title comes from the caller's
 * `TitleFor` function, and the text comes from the item's data.
 */
#include "ui/sidewindows/TreeToolTip.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>

// The tree is the parent, so the balloon is destroyed with it. The ToolTip flag makes the balloon
// float as its own window, and showing it without activation leaves the focus on the tree.
TreeToolTip::TreeToolTip(QTreeWidget& tree, int maximumWidth, TitleFor titleFor)
    : QFrame(&tree, Qt::ToolTip | Qt::FramelessWindowHint), m_tree(tree), m_viewport(tree.viewport()),
      m_titleFor(std::move(titleFor)), m_title(new QLabel(this)), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("treeToolTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setMaximumWidth(maximumWidth);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(220, 220, 220));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    m_title->setObjectName(QStringLiteral("treeToolTipTitle"));
    // Plain text keeps item texts from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text->setObjectName(QStringLiteral("treeToolTipText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);

    // The icon and title form row 0; the text spans both columns in row 1, and the title column
    // takes the spare width.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    // The timer hides the balloon; `hover` restarts it each time a new item is shown.
    m_autoPop.setSingleShot(true);
    m_autoPop.setInterval(autoPopDelayMs);
    connect(&m_autoPop, &QTimer::timeout, this, &QWidget::hide);

    // Mouse tracking makes the viewport send moves even when no button is held, which `hover`
    // depends on.
    tree.setMouseTracking(true);
    m_viewport->installEventFilter(this);
}

QString TreeToolTip::title() const
{
    return m_title->text();
}

QString TreeToolTip::text() const
{
    return m_rawText;
}

void TreeToolTip::setTitle(const QString& title)
{
    m_title->setText(title);
}

void TreeToolTip::forget()
{
    // Clearing the last item lets the same item show its balloon again after the pointer returns
    // to it.
    m_lastHovered = nullptr;
    m_autoPop.stop();
    hide();
}

bool TreeToolTip::eventFilter(QObject* watched, QEvent* event)
{
    // Kept from construction: while the tree is being destroyed its viewport still sends events,
    // and the tree can no longer be asked for it.
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseMove)
            hover(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            forget();
    }
    return QFrame::eventFilter(watched, event);
}

void TreeToolTip::hover(const QPoint& viewportPos)
{
    const QTreeWidgetItem* item = m_tree.itemAt(viewportPos);
    if (!item) {
        forget();
        return;
    }
    // Moving within the same item does nothing and does not restart the timer. Once the balloon
    // has auto-popped, it stays hidden until the pointer reaches a different item or leaves and
    // comes back.
    if (item == m_lastHovered)
        return;
    m_lastHovered = item;
    m_title->setText(m_titleFor(*item));
    m_rawText = item->data(0, textRole).toString();
    // The texts begin and end with line breaks; the balloon shows them without the blank lines.
    m_text->setText(m_rawText.trimmed());
    // The balloon is resized to the new text, within the maximum width, before it is moved and
    // shown.
    adjustSize();
    // The balloon sits 16 pixels right of and below the pointer, in screen coordinates.
    move(m_viewport->mapToGlobal(viewportPos) + QPoint(16, 16));
    show();
    m_autoPop.start();
}
