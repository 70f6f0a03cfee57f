#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Every UDP datagram on the loopback interface, with the kernel's time stamp: what the benchmark
// measures "on the wire". A packet socket (root, as in the benchmark's private network namespace)
// read by a thread of its own; each datagram is recorded once, as it leaves.
class WireCapture
{
public:
    struct Datagram
    {
        std::int64_t timeNs = 0; // CLOCK_REALTIME
        std::uint16_t sourcePort = 0;
        std::uint16_t destinationPort = 0;
        std::string payload; // the start of it: enough for a SIP request line and headers
    };

    WireCapture() = default;
    ~WireCapture();
    WireCapture(const WireCapture&) = delete;
    WireCapture& operator=(const WireCapture&) = delete;

    bool start();
    void stop();

    // The first datagram at or after `sinceNs` that matches, waiting up to `waitMs` for it; -1 if none.
    std::int64_t firstAfter(std::int64_t sinceNs, const std::function<bool(const Datagram&)>& matches,
                            int waitMs) const;
    // The times of every datagram at or after `sinceNs` that matches, as captured so far.
    std::vector<std::int64_t> allAfter(std::int64_t sinceNs,
                                       const std::function<bool(const Datagram&)>& matches) const;
    void clear();

    static std::int64_t nowNs();

private:
    void read();

    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Datagram> m_datagrams;
};
