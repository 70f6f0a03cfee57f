#pragma once

#include <QAbstractButton>

// What the kit's picture buttons share: a control number, the pointer-over state, a size taken
// from the picture, and an accessible name that follows the tool-tip.
//
// The pointer-over state starts when the pointer comes over the button with the left mouse button
// up (a drag that started elsewhere does not count) and ends when the pointer leaves, the button
// loses the focus or is disabled or hidden, or its window is deactivated.
class PictureButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setControlId(int controlId) { m_controlId = controlId; }
    int controlId() const { return m_controlId; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    virtual void hoverStarted() {}
    virtual void hoverEnded() {}

    // The picture's logical size; the button is resized to it, and an empty size keeps the
    // button as laid out.
    void takePictureSize(const QSize& size);
    QSize pictureSize() const { return m_pictureSize; }

    // The picture at the painting device's pixel ratio, empty when the key is not in the skin.
    QPixmap skinPixmap(const QString& key, qreal devicePixelRatio) const;
    // Draws a picture, faded while the button is disabled.
    void paintPicture(QPainter& painter, const QPoint& at, const QPixmap& pixmap) const;
    // A plain face for a button whose picture is missing: it stays visible and usable.
    void paintPlainFace(QPainter& painter) const;
    void paintFocusMark(QPainter& painter) const;

    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startHover();
    void endHover();

    int m_controlId = 0;
    bool m_hovered = false;
    QSize m_pictureSize;
};
