#pragma once

#include "audio/VolumeControlsView.h"
#include "ui/phone/VolumeWidgets.h"

// The volume controls' view on the phone's face: the microphone slider and mute button, and the
// speaker slider and mute button.
class FaceVolumeView : public VolumeControlsView
{
public:
    explicit FaceVolumeView(const VolumeWidgets& widgets) : m_widgets(widgets) {}

    void setUpSlider(VolumeSide side, int thumbBitmap, int channelBitmap, int minimum, int maximum) override;
    void setSliderPosition(VolumeSide side, int position) override;
    void setMuteButtonImage(VolumeSide side, int bitmap) override;
    void setMuteButtonToolTip(VolumeSide side, const QString& text) override;

private:
    BitmapSlider& slider(VolumeSide side) const;
    SkinButton& muteButton(VolumeSide side) const;

    VolumeWidgets m_widgets;
};
