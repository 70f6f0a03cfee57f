#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct pa_context;
struct pa_cvolume;
struct pa_operation;
struct pa_threaded_mainloop;

// How long the window may wait on the sound server for one volume operation.
inline constexpr std::chrono::milliseconds kSoundServerBudget{100};
// How long the phone waits for the sound server's first answer at log-on: a server the desktop
// starts on demand (socket activation) takes a while to answer its first client.
inline constexpr std::chrono::milliseconds kSoundServerStartBudget{5000};

// The two kinds of device the phone controls: the default sink (speaker) and source (microphone).
enum class PulseDevice { DefaultSink, DefaultSource };

// What the phone reads of a device.
struct PulseDeviceInfo
{
    unsigned int loudestVolume = 0; // the server's units: 65536 is its normal volume
    bool muted = false;
    // No sound card: a source that only records a sink's output, or the output a server makes up
    // when it has no device.
    bool isStandIn = false;
};

// A connection to the desktop's sound server (PulseAudio, or PipeWire's PulseAudio service) on a
// threaded main loop of its own. The server is never started on demand. Reads and mutes wait at
// most until their deadline; volumes are asked for and never waited on. A lost connection is made
// again by the next request.
class PulseConnection
{
public:
    using Clock = std::chrono::steady_clock;

    PulseConnection();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Waits for the volume asked for last to be set, then reads the device.
    std::optional<PulseDeviceInfo> device(PulseDevice which, Clock::time_point deadline);
    // Asks for the device's loudest channel to become `volume` (the server's units); the other
    // channels keep their proportion to it, so the left/right balance stays. Returns at once. At
    // most one volume per device is on its way to the server; a volume asked for meanwhile replaces
    // the one waiting, so the last one always arrives and a fast drag queues up nothing.
    void requestVolume(PulseDevice which, unsigned int volume);
    bool setMute(PulseDevice which, bool mute, Clock::time_point deadline);

private:
    class Lock;
    struct VolumeRequest
    {
        PulseConnection* owner = nullptr;
        PulseDevice device = PulseDevice::DefaultSink;
        std::optional<unsigned int> waiting; // asked for, not yet sent
        unsigned int sending = 0;
        bool busy = false;    // a volume is on its way
        bool setSent = false; // the device was found and the new volume sent
        // The device's channel volumes when it last sounded: the balance a volume of 0 would lose.
        std::string balanceOf;
        std::vector<unsigned int> balance;
    };

    bool connectLocked(Clock::time_point deadline);
    // Starts connecting when there is no live connection; false when that cannot even begin.
    bool beginConnectLocked();
    bool readyLocked() const;
    void dropContextLocked();
    // Waits for a request's reply with the loop locked; cancels the request when none came in time.
    bool finishLocked(pa_operation* operation, const bool& replied, Clock::time_point deadline);
    // Waits with the loop locked until `done()`, the deadline or a lost connection.
    template <typename Done>
    bool waitUntilLocked(Done done, Clock::time_point deadline);

    VolumeRequest& request(PulseDevice which);
    void startVolumeLocked(VolumeRequest& request);
    void sendVolumeLocked(VolumeRequest& request, const char* deviceName, const pa_cvolume& current);
    void volumeDoneLocked(VolumeRequest& request);
    void forgetVolumesLocked();

    static void onContextState(pa_context* context, void* self);
    template <typename Info>
    static void onVolumeInfo(pa_context*, const Info* info, int endOfList, void* request);
    static void onVolumeSet(pa_context*, int success, void* request);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::array<VolumeRequest, 2> m_requests;
};
