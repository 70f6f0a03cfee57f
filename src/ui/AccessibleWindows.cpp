#include "ui/AccessibleWindows.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    // Asked once per class up the object's inheritance: answer for the object's own class only,
    // so that the widget kinds Qt knows better (a dialog, a main window) keep their own interface.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || widget->windowType() != Qt::Window)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void registerAccessibleWindows()
{
    static const bool registered = [] {
        QAccessible::installFactory(windowInterface);
        return true;
    }();
    (void)registered;
}
