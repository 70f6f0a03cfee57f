#pragma once

#include <QAbstractButton>

// A button drawn entirely by one of the login dialog's pictures, with its hover and pressed looks
// and a focus ring for keyboard users.
class PictureButton : public QAbstractButton
{
    Q_OBJECT

public:
    PictureButton(int resource, const QString& name, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_resource;
    bool m_hovered = false;
};
