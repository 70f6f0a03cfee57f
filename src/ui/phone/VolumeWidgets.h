#pragma once

class BitmapSlider;
class SkinButton;

// The four volume controls on the phone's face.
struct VolumeWidgets
{
    BitmapSlider* micSlider;
    BitmapSlider* speakerSlider;
    SkinButton* micMuteButton;
    SkinButton* speakerMuteButton;
};
