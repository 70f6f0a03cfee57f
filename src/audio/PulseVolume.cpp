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
    return std::min(device->loudestVolume, maximalVolume());
}

void PulseVolume::setCurrentVolume(unsigned int volume)
{
    if (volume < minimalVolume() || volume > maximalVolume())
        return;
    m_connection.requestVolume(m_device, volume);
}

std::optional<PulseDeviceInfo> PulseVolume::usableDevice(PulseConnection::Clock::time_point deadline)
{
    auto device = m_connection.device(m_device, deadline);
    if (device && device->isStandIn)
        return std::nullopt;
    return device;
}

PulseConnection::Clock::time_point PulseVolume::deadline() const
{
    return PulseConnection::Clock::now() + m_budget;
}
