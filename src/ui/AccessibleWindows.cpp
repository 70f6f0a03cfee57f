#include "ui/AccessibleWindows.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

// A window's children as a screen reader walks them: a control that is hidden is not there (the
// phone window keeps its account fields out of view, and a hidden control is nothing to read).
class ShownChildrenWindow : public QAccessibleWidget
{
public:
    explicit ShownChildrenWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> shown = shownChildren();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown.at(index))
                                                  : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shownChildren() const
    {
        QList<QWidget*> shown;
        for (QObject* child : widget()->children()) {
            auto* control = qobject_cast<QWidget*>(child);
            if (control && !control->isWindow() && !control->isHidden())
                shown.append(control);
        }
        return shown;
    }
};

QAccessibleInterface* windowInterface(const QString& className, QObject* object)
{
    // Asked once per class up the object's inheritance: answer for the object's own class only,
    // so that the widget kinds Qt knows better (a dialog, a main window) keep their own interface.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow() || widget->windowType() != Qt::Window)
        return nullptr;
    return new ShownChildrenWindow(widget);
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
