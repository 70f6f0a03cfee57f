#pragma once

#include <QLabel>

// A text on a window's background picture: it paints no background of its own, so the picture
// shows around its letters, and when its text changes the parent's area under it is repainted at
// once, so no trace of the old text remains even when the window thread is about to block.
class CKivLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CKivLabel(QWidget* parent = nullptr);
    explicit CKivLabel(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setTextColor(const QColor& colour);
};
