// The volume controls' view on the face's sliders and mute buttons.
#include "ui/phone/FaceVolumeView.h"

#include "ui/controls/BitmapSlider.h"
#include "ui/controls/SkinButton.h"

void FaceVolumeView::setUpSlider(VolumeSide side, int thumbBitmap, int channelBitmap, int minimum,
                                 int maximum)
{
    BitmapSlider& control = slider(side);
    control.setThumbPicture(thumbBitmap);
    control.setChannelPicture(channelBitmap);
    control.setOrientation(Qt::Vertical);
    control.setRange(minimum, maximum);
}

void FaceVolumeView::setSliderPosition(VolumeSide side, int position)
{
    // setValue moves the thumb without a drag, so no movement is reported back.
    slider(side).setValue(position);
}

void FaceVolumeView::setMuteButtonImage(VolumeSide side, int bitmap)
{
    skinButton(muteButton(side), bitmap);
}

void FaceVolumeView::setMuteButtonToolTip(VolumeSide side, const QString& text)
{
    muteButton(side).setToolTip(text);
}

BitmapSlider& FaceVolumeView::slider(VolumeSide side) const
{
    return *(side == VolumeSide::Microphone ? m_widgets.micSlider : m_widgets.speakerSlider);
}

SkinButton& FaceVolumeView::muteButton(VolumeSide side) const
{
    return *(side == VolumeSide::Microphone ? m_widgets.micMuteButton : m_widgets.speakerMuteButton);
}
