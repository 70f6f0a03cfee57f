#include "ui/controls/CKivLabel.h"

CKivLabel::CKivLabel(QWidget* parent) : CKivLabel(QString(), parent) {}

CKivLabel::CKivLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // Its texts come from outside (the service's header and footer, the balance reply, a caller's or
    // contact's name, a link's number): shown as they are, never read as markup that could draw
    // words, links or pictures of its own.
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextColor(Qt::black);
}

void CKivLabel::setText(const QString& text)
{
    QLabel::setText(text);
    // Store first, then repaint the parent under the label: the background picture is drawn
    // again beneath the new text, and the repaint happens now rather than at the next idle moment.
    if (QWidget* parent = parentWidget(); parent && isVisible())
        parent->repaint(geometry());
}

void CKivLabel::setTextColor(const QColor& colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}
