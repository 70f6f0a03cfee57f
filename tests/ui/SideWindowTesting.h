#pragma once

#include "ScriptedPrompter.h"
#include "contacts/ContactFile.h"
#include "contacts/ContactList.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <QTreeWidget>
#include <functional>

// Steps a user takes on a side window's tree and menu, shared by the side windows' tests.
namespace SideWindowTesting {

// Notes, at every box, whether the windows report their "Multiple calls" box as open.
class WatchingPrompter : public ScriptedPrompter
{
public:
    std::function<bool()> boxOpen;
    QList<bool> boxOpenFlags;

    void information(const QString& text) override
    {
        boxOpenFlags << (boxOpen && boxOpen());
        ScriptedPrompter::information(text);
    }
};

// Stores one contact, Ann on 5550123, in the data folder: the name a call to her is logged under.
inline void storeAnn(const DataFolder& dataFolder)
{
    ContactList stored;
    ContactRecord ann;
    ann.name = QStringLiteral("Ann");
    ann.mobile = QStringLiteral("5550123");
    ann.addressKind = QStringLiteral("HA");
    stored.add(ann);
    saveContacts(dataFolder, stored);
}

inline QPoint centreOf(QTreeWidget& tree, QTreeWidgetItem* item)
{
    return tree.visualItemRect(item).center();
}

inline void press(QTreeWidget& tree, QTreeWidgetItem* item, Qt::MouseButton button)
{
    QTest::mouseClick(tree.viewport(), button, {}, centreOf(tree, item));
}

// The events of a double click, sent one by one: QTest's own double clicks in a row are taken for
// one long click series.
inline void doubleClick(QTreeWidget& tree, QTreeWidgetItem* item)
{
    const QPoint at = centreOf(tree, item);
    const QPoint global = tree.viewport()->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &event);
    }
}

inline void hover(QTreeWidget& tree, QTreeWidgetItem* item)
{
    QMouseEvent move(QEvent::MouseMove, centreOf(tree, item),
                     tree.viewport()->mapToGlobal(centreOf(tree, item)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
}

// Clicks the menu button and returns the menu that pops up (nullptr when none does).
inline QMenu* openMenu(QWidget& window, const char* buttonName)
{
    QTest::mouseClick(window.findChild<QAbstractButton*>(QString::fromLatin1(buttonName)), Qt::LeftButton);
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

inline QAction* action(QMenu& menu, const char* name)
{
    for (QAction* a : menu.actions()) {
        if (a->objectName() == QLatin1StringView(name))
            return a;
    }
    return nullptr;
}

// Opens the menu and chooses an entry, as a user would; false when it is missing or greyed.
inline bool choose(QWidget& window, const char* buttonName, const char* actionName)
{
    QMenu* menu = openMenu(window, buttonName);
    QAction* a = menu ? action(*menu, actionName) : nullptr;
    if (!a || !a->isEnabled()) {
        if (menu)
            menu->hide();
        return false;
    }
    menu->hide();
    a->trigger();
    return true;
}

inline QStringList labels(const QTreeWidgetItem* parent)
{
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}

// Runs `step` on the dialog of type Dialog as soon as one is open modally; `step` must close it.
template <class Dialog, class Step> void whenModal(Step step)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            step(*dialog);
        }
    });
    poll->start();
    // A dialog that never opens must not leave the poll to answer a later test's dialog.
    QTimer::singleShot(10000, poll, &QObject::deleteLater);
}

} // namespace SideWindowTesting
