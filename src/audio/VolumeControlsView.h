#pragma once

#include <QString>

// The two sides of the phone window's volume controls.
enum class VolumeSide
{
    Microphone,
    Speaker
};

// What the volume controls need of the phone window: its two vertical sliders (0 at the top) and
// the two mute buttons beside them. Pictures are named by the skin's bitmap numbers.
class VolumeControlsView
{
public:
    virtual ~VolumeControlsView() = default;

    // Gives a slider its pictures (white is the thumb's transparent colour), no focus rectangle,
    // vertical orientation and the range.
    virtual void setUpSlider(VolumeSide side, int thumbBitmap, int channelBitmap, int minimum,
                             int maximum) = 0;
    // Moves the thumb and redraws the slider; no movement signal follows.
    virtual void setSliderPosition(VolumeSide side, int position) = 0;
    virtual void setMuteButtonImage(VolumeSide side, int bitmap) = 0;
    virtual void setMuteButtonToolTip(VolumeSide side, const QString& text) = 0;
};
