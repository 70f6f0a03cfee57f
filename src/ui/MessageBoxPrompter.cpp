#include "ui/MessageBoxPrompter.h"

#include <QMessageBox>

MessageBoxPrompter::MessageBoxPrompter(QWidget* parent) : m_parent(parent) {}

void MessageBoxPrompter::information(const QString& text)
{
    QMessageBox::information(m_parent, QStringLiteral("Quarn"), text, QMessageBox::Ok);
}

bool MessageBoxPrompter::confirm(const QString& text)
{
    return QMessageBox::question(m_parent, QStringLiteral("Quarn"), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}
