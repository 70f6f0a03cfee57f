#pragma once

#include <QSlider>

// A slider drawn from a channel picture and a thumb picture, with no focus rectangle. A vertical
// slider has position 0 at its top. It reports to its window with its control number:
// sliderMoving while the thumb is dragged with the mouse, sliderMoved when the mouse button is
// released or a key (or the wheel, or assistive technology) has moved the thumb.
class BitmapSlider : public QSlider
{
    Q_OBJECT
public:
    explicit BitmapSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setControlId(int controlId) { m_controlId = controlId; }
    int controlId() const { return m_controlId; }

    void setChannelPicture(int pictureNumber);
    void setThumbPicture(int pictureNumber);
    int channelPicture() const { return m_channel; }
    int thumbPicture() const { return m_thumb; }

    // Moves the thumb as the user does (assistive technology setting the value): reported with
    // sliderMoved when the value changes.
    void moveTo(int value);

    QSize sizeHint() const override;
    // Where the thumb's centre stands, in the slider's coordinates (tests and the drawing).
    QPoint thumbCentre() const;

Q_SIGNALS:
    void sliderMoving(int controlId, int position);
    void sliderMoved(int controlId, int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    QSize thumbSize() const;
    int travel() const; // pixels the thumb's centre can move
    int positionAt(const QPoint& point) const;

    int m_controlId = 0;
    int m_channel = 0;
    int m_thumb = 0;
    int m_grabOffset = 0;
};
