#pragma once

#include "ui/controls/PictureButton.h"

#include <QColor>

// A check-style button drawn from two skin pictures: one while the pointer is over it, one for
// every other state. It takes the size of its picture. Its check mark is drawn as a dark ring
// inside the picture, so a checked line or feature is visible whatever the picture.
// A picture is named by its skin key: a number as decimal text ("157") or a name ("LINECONF1").
class CheckPictureButton : public PictureButton
{
    Q_OBJECT
public:
    explicit CheckPictureButton(QWidget* parent = nullptr);

    void setPictures(int normal, int highlighted);
    void setPictures(const QString& normal, const QString& highlighted);
    QString normalPicture() const { return m_normal; }
    QString highlightedPicture() const { return m_highlighted; }

    // A small coloured dot in the top-right corner that tells a state the pictures do not (a
    // line's call connected or under way); an invalid colour shows none.
    void setStateMark(const QColor& colour);
    QColor stateMark() const { return m_stateMark; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_normal;
    QString m_highlighted;
    QColor m_stateMark;
};
