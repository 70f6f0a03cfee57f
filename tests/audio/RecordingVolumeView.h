/*
 * A VolumeControlsView that draws nothing and records what it is told, per side. setUpSlider
 * stores the bitmaps and range, setSliderPosition stores the position and counts redraws, and the
 * button setters store the picture and tooltip. Tests read the maps directly or through the
 * getters.
 */
#pragma once

#include "audio/VolumeControlsView.h"

#include <map>

// The phone window's volume controls as the tests see them: what each slider and button shows.
class RecordingVolumeView : public VolumeControlsView
{
public:
    struct Slider
    {
        int thumbBitmap = 0;
        int channelBitmap = 0;
        int minimum = 0;
        int maximum = 0;
        // -1 until the first setSliderPosition, so a test can tell a slider that was never
        // positioned from one at 0.
        int position = -1;
        int redraws = 0;
    };
    struct Button
    {
        int bitmap = 0;
        QString toolTip;
    };
    std::map<VolumeSide, Slider> sliders;
    std::map<VolumeSide, Button> buttons;

    void setUpSlider(VolumeSide side, int thumbBitmap, int channelBitmap, int minimum, int maximum) override
    {
        Slider& slider = sliders[side];
        slider.thumbBitmap = thumbBitmap;
        slider.channelBitmap = channelBitmap;
        slider.minimum = minimum;
        slider.maximum = maximum;
    }
    void setSliderPosition(VolumeSide side, int position) override
    {
        sliders[side].position = position;
        ++sliders[side].redraws;
    }
    void setMuteButtonImage(VolumeSide side, int bitmap) override { buttons[side].bitmap = bitmap; }
    void setMuteButtonToolTip(VolumeSide side, const QString& text) override { buttons[side].toolTip = text; }

    // The getters use operator[], so asking about a side that was never set inserts a default
    // entry: position -1, image 0, an empty tooltip.
    int position(VolumeSide side) { return sliders[side].position; }
    int image(VolumeSide side) { return buttons[side].bitmap; }
    QString toolTip(VolumeSide side) { return buttons[side].toolTip; }
};
