#pragma once

#include "ui/controls/PictureButton.h"

// A push button drawn from one skin picture, with its caption on top: grey at rest, white while
// the pointer is over it, while it is pressed or while it has the focus. Pressed, picture and
// caption move 2 pixels down. The login button and the dial-pad keys swap their picture while the
// pointer is over them (HoverPictures).
class SkinButton : public PictureButton
{
    Q_OBJECT
public:
    explicit SkinButton(QWidget* parent = nullptr);
    explicit SkinButton(const QString& caption, QWidget* parent = nullptr);

    // The picture shown now; 0 for none. A number the skin does not hold draws no picture.
    void setPicture(int pictureNumber);
    int picture() const { return m_picture; }

    // Caption beside the picture instead of on top of it.
    void setCaptionBesidePicture(bool beside);
    bool captionBesidePicture() const { return m_captionBeside; }

    QColor captionColor() const;
    // Resizes the button to its picture, keeping its position (no picture: left as it is).
    void fitToPicture();

    static constexpr QPoint pressedOffset{0, 2};

protected:
    void hoverStarted() override;
    void hoverEnded() override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_picture = 0;
    bool m_captionBeside = false;
};

// Gives a button the skin's look: the caption font, the picture as its only picture, the caption
// on top (beside it for the ">>" and "<<" buttons 1090 and 1155), and the button's size taken from
// the picture at its current position. A missing picture leaves the button as it was laid out.
void skinButton(SkinButton& button, int pictureNumber);
