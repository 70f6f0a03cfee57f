#pragma once

#include "common/Prompter.h"

#include <QMessageBox>

class QWidget;

// Modal message boxes, each over the window it belongs to: the dialog open in front of the phone
// (the login dialog, the contact editor), else the window the user works in, else the window given
// here (the phone window, even before it is first shown). A box opens centred over that window and
// takes the keyboard with its default button, OK.
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr);

    void setParent(QWidget* parent) { m_parent = parent; }

    void information(const QString& text) override;
    bool confirm(const QString& text, const QString& title) override;

private:
    QWidget* owner() const;
    QMessageBox::StandardButton ask(const QString& title, const QString& text, QMessageBox::Icon icon,
                                    QMessageBox::StandardButtons buttons) const;

    QWidget* m_parent;
};
