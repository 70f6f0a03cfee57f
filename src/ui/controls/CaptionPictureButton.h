#pragma once

#include "ui/controls/PictureButton.h"

// A button whose pictures are found by its caption: the caption in capitals followed by "U" (up),
// "D" (down), "F" (focused) and "X" (disabled). The up picture is required; without it the button
// is not loaded from pictures and draws a plain face with its caption. Loaded, it takes the size
// of its up picture; a missing down, focused or disabled picture falls back to the up picture.
class CaptionPictureButton : public PictureButton
{
    Q_OBJECT
public:
    explicit CaptionPictureButton(const QString& caption, QWidget* parent = nullptr);

    // Looks the pictures up again from the caption; true when the up picture exists.
    bool loadPictures();
    bool picturesLoaded() const { return m_loaded; }
    // The skin name drawn now ("CMDCALLU", "CMDCALLD" …), empty when not loaded.
    QString currentPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_loaded = false;
};
