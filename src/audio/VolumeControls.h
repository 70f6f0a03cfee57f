#pragma once

#include "audio/VolumeControlsView.h"

#include <optional>

class IVolume;
struct SavedVolumes;

// The phone window's microphone and speaker volume: two sliders that set the level of the phone's
// own capture and playback streams while they are dragged, and two buttons that mute a side by
// setting its level to 0 and restore the level read before. Volume = 65535 - slider position.
// Nothing is saved at exit.
class VolumeControls
{
public:
    // The window's control numbers, as its sliders and buttons report them.
    static constexpr int MicSliderId = 1080;
    static constexpr int SpeakerSliderId = 1081;
    static constexpr int SpeakerMuteButtonId = 1317;
    static constexpr int MicMuteButtonId = 1318;

    VolumeControls(VolumeControlsView& view, IVolume& micVolume, IVolume& speakerVolume, SavedVolumes& saved);

    // Part of the window's opening, after its tool-tips are attached.
    void setUpVolumeControls();
    // While a thumb is dragged.
    void sliderMoving(int controlId, int position);
    // When a thumb is released, or moved with the keyboard: clears the mute state, sets no volume.
    void sliderMoved(int controlId, int position);
    // The mute buttons' clicks.
    void speakerMuteCommand();
    void micMuteCommand();

    bool micMuted() const { return m_micMuted; }
    bool speakerMuted() const { return m_speakerMuted; }

private:
    struct Side
    {
        VolumeSide side;
        IVolume& volume;
        bool& muted;
        unsigned int& saved;
        int notMutedImage;
        int mutedImage;
        QString notMutedToolTip;
        QString mutedToolTip;
    };
    Side micSide();
    Side speakerSide();
    std::optional<Side> sideOfSlider(int controlId);
    void showNotMuted(const Side& side);
    void toggleMute(const Side& side);

    VolumeControlsView& m_view;
    IVolume& m_micVolume;
    IVolume& m_speakerVolume;
    SavedVolumes& m_saved;
    bool m_micMuted = false;
    bool m_speakerMuted = false;
};
