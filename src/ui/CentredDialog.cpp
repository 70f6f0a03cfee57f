/*
 * Centres the dialog over its parent's top-level window frame, or over the screen area when it has
 * no parent.
 */
#include "ui/CentredDialog.h"

#include "ui/WindowPlacement.h"

#include <QWidget>

void centreOverParent(QWidget& dialog)
{
    const QWidget* owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    placeCentred(dialog, owner ? owner->frameGeometry() : screenArea(dialog));
}
