#include "ui/CentredDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreOverParent(QWidget& dialog)
{
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : dialog.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect over = owner ? owner->frameGeometry() : available;

    QRect placed(QPoint(), dialog.frameGeometry().size());
    placed.moveCenter(over.center());
    if (available.isValid()) {
        placed.moveRight(qMin(placed.right(), available.right()));
        placed.moveBottom(qMin(placed.bottom(), available.bottom()));
        placed.moveLeft(qMax(placed.left(), available.left()));
        placed.moveTop(qMax(placed.top(), available.top()));
    }
    dialog.move(placed.topLeft());
}
