#pragma once

#include <QFrame>
#include <QTimer>

#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The balloon that follows the pointer over a side window's tree: a title with the information
// icon, the hovered item's tool-tip text below it, on a grey background, no wider than a maximum,
// and gone after nine seconds. The text is the item's data in `textRole`; an item without one
// shows an empty text.
class TreeToolTip : public QFrame
{
    Q_OBJECT

public:
    static constexpr int autoPopDelayMs = 9000;
    static constexpr int textRole = Qt::UserRole + 1;

    using TitleFor = std::function<QString(const QTreeWidgetItem&)>;

    TreeToolTip(QTreeWidget& tree, int maximumWidth, TitleFor titleFor);

    QString title() const;
    QString text() const; // the hovered item's text as stored
    void setTitle(const QString& title);

    // Forgets the last hovered item and hides the balloon.
    void forget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hover(const QPoint& viewportPos);

    QTreeWidget& m_tree;
    QWidget* m_viewport;
    TitleFor m_titleFor;
    QLabel* m_title;
    QLabel* m_text;
    QString m_rawText;
    QTimer m_autoPop;
    const QTreeWidgetItem* m_lastHovered = nullptr;
};
