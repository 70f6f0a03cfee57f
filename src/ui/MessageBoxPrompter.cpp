#include "ui/MessageBoxPrompter.h"

#include "ui/CentredDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QShortcut>

namespace {

const QString applicationTitle = QStringLiteral("Quarn");

// A key typed at the window behind a box before the desktop has moved the keyboard to the box
// (Escape, then Enter at once) is dropped by Qt, since that window is blocked by the box. Shortcuts
// of the whole application still see it: Enter and Escape answer the box through them, whichever
// window the desktop gave the key to. Enter presses the button that has the focus, as it does
// within the box.
void answerKeysTypedAhead(QMessageBox& box)
{
    const auto addShortcut = [&box](Qt::Key key, auto answer) {
        auto* shortcut = new QShortcut(QKeySequence(key), &box, answer, Qt::ApplicationShortcut);
        shortcut->setAutoRepeat(false); // the Escape that opened the box, held down, cancels nothing
    };
    const auto pressFocusedButton = [&box] {
        auto* focused = qobject_cast<QAbstractButton*>(box.focusWidget());
        QAbstractButton* button = focused ? focused : static_cast<QAbstractButton*>(box.defaultButton());
        if (button)
            button->click();
    };
    addShortcut(Qt::Key_Return, pressFocusedButton);
    addShortcut(Qt::Key_Enter, pressFocusedButton);
    addShortcut(Qt::Key_Escape, [&box] {
        if (QAbstractButton* button = box.escapeButton())
            button->click();
    });
}

} // namespace

MessageBoxPrompter::MessageBoxPrompter(QWidget* parent) : m_parent(parent) {}

void MessageBoxPrompter::information(const QString& text)
{
    ask(applicationTitle, text, QMessageBox::Information, QMessageBox::Ok);
}

bool MessageBoxPrompter::confirm(const QString& text, const QString& title)
{
    return ask(title.isEmpty() ? applicationTitle : title, text, QMessageBox::Question,
               QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

QWidget* MessageBoxPrompter::owner() const
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
        return active;
    return m_parent;
}

QMessageBox::StandardButton MessageBoxPrompter::ask(const QString& title, const QString& text,
                                                    QMessageBox::Icon icon,
                                                    QMessageBox::StandardButtons buttons) const
{
    QWidget* owner = this->owner();
    // The box stays above its window even when that window is not shown yet.
    if (owner && !owner->windowHandle())
        owner->winId();
    CentredDialog<QMessageBox> box(icon, title, text, buttons, owner);
    // A box may name what came from outside (a link's number, a far end's address): never markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok);
    answerKeysTypedAhead(box);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : QMessageBox::Cancel;
}
