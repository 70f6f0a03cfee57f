/*
 * Gives the kit's picture buttons an accessibility interface. It reports a checkable button as a
 * check box, its checked and pressed state, its caption as the name when no accessible name is
 * set, and a key binding kept as a dynamic property on the button. registerAccessibleButtons
 * installs the factory once. buttonInterface answers only when asked with the object's own class
 * name and the object inherits PictureButton. setAccessibleKeyBinding writes the property and
 * accessibleKeyBinding reads it back; the interface's accelerator text and action key bindings
 * both read it through accessibleKeyBinding.
 */
#include "ui/controls/AccessibleButton.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QKeySequence>

namespace {

// The dynamic property that setAccessibleKeyBinding writes and accessibleKeyBinding reads, so both
// stay in step through this one name.
constexpr char keyBindingProperty[] = "quarnKeyBinding";

class AccessibleButton : public QAccessibleWidget
{
public:
    explicit AccessibleButton(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    // Starts from the widget's usual state and overwrites only the three flags that follow the
    // button live.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        // An unset property reads as an empty string, so a button without a binding reports no
        // accelerator.
        if (kind == QAccessible::Accelerator)
            return accessibleKeyBinding(*button());
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty())
            text = button()->text();
        return text;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled button offers neither press nor toggle, but the base class's actions are
        // still listed after it.
        if (button()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // While the button is disabled no action runs, including those the base class would
        // handle.
        if (!button()->isEnabled())
            return;
        if (action == pressAction())
            button()->animateClick();
        else if (action == toggleAction())
            button()->toggle(); // the state changes without a click, as with Qt's own buttons
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        const QString keys = accessibleKeyBinding(*button());
        // The one stored key serves both press and toggle; any other action, or an empty key, goes
        // to the base class.
        if (!keys.isEmpty() && (action == pressAction() || action == toggleAction()))
            return {keys};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }
};

QAccessibleInterface* buttonInterface(const QString& className, QObject* object)
{
    // Asked once per class up the object's inheritance: answered for the object's own class, before
    // Qt's button interface is reached at QAbstractButton.
    if (!object || className != QLatin1String(object->metaObject()->className()) ||
        !object->inherits("PictureButton"))
        return nullptr;
    return new AccessibleButton(static_cast<QAbstractButton*>(object));
}

} // namespace

void registerAccessibleButtons()
{
    // The function-local static runs the lambda only on the first call, so later calls install no
    // second factory.
    static const bool registered = [] {
        QAccessible::installFactory(buttonInterface);
        return true;
    }();
    (void)registered;
}

void setAccessibleKeyBinding(QAbstractButton& button, const QKeySequence& keys)
{
    // Stored as native text, such as "Alt+H"; an empty sequence stores an empty string, which
    // accessibleKeyBinding then reports as no binding.
    button.setProperty(keyBindingProperty, keys.toString(QKeySequence::NativeText));
}

QString accessibleKeyBinding(const QAbstractButton& button)
{
    return button.property(keyBindingProperty).toString();
}
