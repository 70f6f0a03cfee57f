#pragma once

#include "common/Prompter.h"

class QWidget;

// Modal message boxes with the application's name as their title.
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr);

    void setParent(QWidget* parent) { m_parent = parent; }

    void information(const QString& text) override;
    bool confirm(const QString& text) override;

private:
    QWidget* m_parent;
};
