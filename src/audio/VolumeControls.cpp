#include "audio/VolumeControls.h"

#include "audio/IVolume.h"
#include "audio/SavedVolumes.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int SliderMinimum = 0;
constexpr int SliderMaximum = 65535;
constexpr int StartPosition = 32000;

// Bitmaps of the skin.
constexpr int MicThumb = 147;
constexpr int MicChannel = 148;
constexpr int SpeakerChannel = 290;
constexpr int SpeakerThumb = 299;
constexpr int MicNotMuted = 375;
constexpr int MicMuted = 379;
constexpr int SpeakerNotMuted = 377;
constexpr int SpeakerMuted = 380;

// A thumb position for a volume, held inside the slider's range. The difference is taken in the
// volume's 32-bit arithmetic, as a signed position: an unknown volume (all bits set, -1) puts the
// thumb at the bottom.
int positionFor(unsigned int volume)
{
    const auto position = static_cast<std::int32_t>(static_cast<std::uint32_t>(SliderMaximum) - volume);
    return std::clamp<int>(position, SliderMinimum, SliderMaximum);
}

// The volume for a thumb position; a position outside the range gives a value the volume ignores.
unsigned int volumeFor(int position)
{
    return static_cast<unsigned int>(SliderMaximum - position);
}

} // namespace

VolumeControls::VolumeControls(VolumeControlsView& view, IVolume& micVolume, IVolume& speakerVolume,
                               SavedVolumes& saved)
    : m_view(view), m_micVolume(micVolume), m_speakerVolume(speakerVolume), m_saved(saved)
{
}

void VolumeControls::setUpVolumeControls()
{
    m_view.setUpSlider(VolumeSide::Microphone, MicThumb, MicChannel, SliderMinimum, SliderMaximum);
    m_view.setUpSlider(VolumeSide::Speaker, SpeakerThumb, SpeakerChannel, SliderMinimum, SliderMaximum);
    // Turns the mute of the phone's playback off; does nothing without a speaker.
    m_speakerVolume.enable();
    // The thumbs stand at 32000, and no level is set: until the user moves a thumb or mutes, the
    // phone's streams keep the volume the sound server gives them (the one the user set for the
    // phone in the desktop's mixer, which the server keeps). The first movement of a thumb sets
    // 65535 minus its position.
    m_view.setSliderPosition(VolumeSide::Microphone, StartPosition);
    m_view.setSliderPosition(VolumeSide::Speaker, StartPosition);
}

void VolumeControls::sliderMoving(int controlId, int position)
{
    if (const auto side = sideOfSlider(controlId)) {
        side->volume.setCurrentVolume(volumeFor(position));
        showNotMuted(*side);
    }
}

void VolumeControls::sliderMoved(int controlId, int /*position*/)
{
    // A release shows only the not-muted picture; the tool-tip stays as it was.
    if (const auto side = sideOfSlider(controlId)) {
        m_view.setMuteButtonImage(side->side, side->notMutedImage);
        side->muted = false;
    }
}

void VolumeControls::speakerMuteCommand()
{
    toggleMute(speakerSide());
}

void VolumeControls::micMuteCommand()
{
    toggleMute(micSide());
}

VolumeControls::Side VolumeControls::micSide()
{
    return {VolumeSide::Microphone,
            m_micVolume,
            m_micMuted,
            m_saved.savedMicVolume,
            MicNotMuted,
            MicMuted,
            QStringLiteral("mute"),
            QStringLiteral("unmute")};
}

VolumeControls::Side VolumeControls::speakerSide()
{
    return {VolumeSide::Speaker,
            m_speakerVolume,
            m_speakerMuted,
            m_saved.savedSpeakerVolume,
            SpeakerNotMuted,
            SpeakerMuted,
            QStringLiteral("Speaker off"),
            QStringLiteral("Speaker on")};
}

std::optional<VolumeControls::Side> VolumeControls::sideOfSlider(int controlId)
{
    if (controlId == MicSliderId)
        return micSide();
    if (controlId == SpeakerSliderId)
        return speakerSide();
    return std::nullopt;
}

void VolumeControls::showNotMuted(const Side& side)
{
    m_view.setMuteButtonImage(side.side, side.notMutedImage);
    side.muted = false;
    m_view.setMuteButtonToolTip(side.side, side.notMutedToolTip);
}

void VolumeControls::toggleMute(const Side& side)
{
    if (!side.muted) {
        side.muted = true;
        side.saved = side.volume.currentVolume();
        m_view.setSliderPosition(side.side, SliderMaximum);
        side.volume.setCurrentVolume(0);
        m_view.setMuteButtonImage(side.side, side.mutedImage);
        m_view.setMuteButtonToolTip(side.side, side.mutedToolTip);
    } else {
        side.volume.setCurrentVolume(side.saved);
        side.muted = false;
        m_view.setSliderPosition(side.side, positionFor(side.saved));
        showNotMuted(side);
    }
}
