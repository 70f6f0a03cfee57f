#include "audio/PulseVolume.h"

#include <algorithm>

PulseVolume::PulseVolume(PulseDevice device, std::chrono::milliseconds budget)
    : m_device(device), m_budget(budget)
{
}

bool PulseVolume::isAvailable()
{
    return usableDevice(deadline()).has_value();
}

void PulseVolume::enable()
{
    const auto until = deadline();
    if (usableDevice(until))
        m_connection.setStreamsMute(m_device, false, until);
}

void PulseVolume::disable()
{
    const auto until = deadline();
    if (usableDevice(until))
        m_connection.setStreamsMute(m_device, true, until);
}

unsigned int PulseVolume::currentVolume()
{
    if (!usableDevice(deadline()))
        return NoVolume;
    // Before the phone sets a level its streams play at the server's normal volume, the top of the
    // phone's scale.
    return std::min(m_connection.streamVolume(m_device).value_or(maximalVolume()), maximalVolume());
}

void PulseVolume::setCurrentVolume(unsigned int volume)
{
    // A volume outside the scale is dropped and nothing is sent.
    if (volume < minimalVolume() || volume > maximalVolume())
        return;
    m_connection.requestStreamVolume(m_device, volume);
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
