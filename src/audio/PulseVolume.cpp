#include "audio/PulseVolume.h"

#include <algorithm>

PulseVolume::PulseVolume(PulseDevice device, std::chrono::milliseconds budget) : m_device(device), m_budget(budget) {}

bool PulseVolume::isAvailable()
{
    return usableDevice(deadline()).has_value();
}

void PulseVolume::enable()
{
    const auto until = deadline();
    if (usableDevice(until))
        m_connection.setMute(m_device, false, until);
}

void PulseVolume::disable()
{
    const auto until = deadline();
    if (usableDevice(until))
        m_connection.setMute(m_device, true, until);
}

unsigned int PulseVolume::currentVolume()
{
    const auto device = usableDevice(deadline());
    if (!device)
        return NoVolume;
    // Above the server's normal volume the phone's scale ends: its top is the loudest it knows.
    return std::min(device->firstChannelVolume, maximalVolume());
}

void PulseVolume::setCurrentVolume(unsigned int volume)
{
    if (volume < minimalVolume() || volume > maximalVolume())
        return;
    const auto until = deadline();
    if (const auto device = usableDevice(until))
        m_connection.setVolume(m_device, device->channels, volume, until);
}

std::optional<PulseDeviceInfo> PulseVolume::usableDevice(PulseConnection::Clock::time_point deadline)
{
    auto device = m_connection.device(m_device, deadline);
    if (device && device->isMonitor)
        return std::nullopt;
    return device;
}

PulseConnection::Clock::time_point PulseVolume::deadline() const
{
    return PulseConnection::Clock::now() + m_budget;
}
