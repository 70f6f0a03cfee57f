/*
 * Captures outgoing UDP datagrams on loopback with a packet socket read by a thread of its own.
 * start binds the socket and launches read, which appends each datagram with its kernel time stamp
 * (or the clock's) to a list guarded by the mutex. firstAfter polls that list until a match or its
 * deadline, and allAfter scans it once. stop joins the thread before closing the socket.
 */
#include "WireCapture.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

WireCapture::~WireCapture()
{
    stop();
}

std::int64_t WireCapture::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Nanoseconds since the epoch on the same clock as the kernel's SO_TIMESTAMPNS stamps, so
    // fallback times and kernel times compare directly.
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool WireCapture::start()
{
    // Outgoing datagrams reach only sockets that take every protocol.
    m_socket = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_ALL));
    if (m_socket < 0)
        return false;
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(if_nametoindex("lo"));
    const int on = 1;
    // SO_TIMESTAMPNS puts a kernel receive time into each message's control data, which read looks
    // for below.
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::setsockopt(m_socket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return false;
    }
    // Reset here so that a start after a stop runs the reading loop again.
    m_stop = false;
    m_thread = std::thread(&WireCapture::read, this);
    return true;
}

void WireCapture::stop()
{
    m_stop = true;
    // m_stop is set first, so read's loop ends within one 100 ms poll; joining before the close
    // keeps the thread from using a closed descriptor.
    if (m_thread.joinable())
        m_thread.join();
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
}

void WireCapture::read()
{
    std::vector<char> buffer(65536);
    char control[256];
    while (!m_stop) {
        pollfd ready{m_socket, POLLIN, 0};
        // A timeout or an error only goes back to check m_stop.
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        sockaddr_ll from{};
        iovec part{buffer.data(), buffer.size()};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(m_socket, &message, 0);
        // On loopback each datagram passes twice, out and in: keep it once.
        if (got < int(sizeof(iphdr) + sizeof(udphdr)) || from.sll_pkttype != PACKET_OUTGOING ||
            from.sll_protocol != htons(ETH_P_IP))
            continue;
        const auto* ip = reinterpret_cast<const iphdr*>(buffer.data());
        if (ip->protocol != IPPROTO_UDP)
            continue;
        // ihl counts 32-bit words: ihl 5 gives a 20-byte IP header, so the UDP header starts at
        // byte 20.
        const size_t ipLength = size_t(ip->ihl) * 4;
        if (got < ssize_t(ipLength + sizeof(udphdr)))
            continue;
        const auto* udp = reinterpret_cast<const udphdr*>(buffer.data() + ipLength);
        Datagram datagram;
        datagram.timeNs = nowNs();
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                // The kernel's stamp, when the control data carries one, replaces the nowNs
                // fallback taken above.
                datagram.timeNs = std::int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
            }
        }
        datagram.sourcePort = ntohs(udp->source);
        datagram.destinationPort = ntohs(udp->dest);
        const size_t start = ipLength + sizeof(udphdr);
        // The payload is capped at 1500 bytes: a 3000-byte datagram keeps only its first 1500.
        datagram.payload.assign(buffer.data() + start, std::min<size_t>(size_t(got) - start, 1500));
        std::lock_guard lock(m_mutex);
        m_datagrams.push_back(std::move(datagram));
    }
}

std::int64_t WireCapture::firstAfter(std::int64_t sinceNs,
                                     const std::function<bool(const Datagram&)>& matches, int waitMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    size_t looked = 0;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            // looked carries over between scans, so each datagram is tested against matches only
            // once while waiting.
            for (; looked < m_datagrams.size(); ++looked) {
                const Datagram& d = m_datagrams[looked];
                if (d.timeNs >= sinceNs && matches(d))
                    return d.timeNs;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        // Sleeps 5 ms between scans outside the lock, so the reading thread can append meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<std::int64_t> WireCapture::allAfter(std::int64_t sinceNs,
                                                const std::function<bool(const Datagram&)>& matches) const
{
    std::vector<std::int64_t> times;
    std::lock_guard lock(m_mutex);
    for (const Datagram& d : m_datagrams) {
        if (d.timeNs >= sinceNs && matches(d))
            times.push_back(d.timeNs);
    }
    return times;
}

void WireCapture::clear()
{
    std::lock_guard lock(m_mutex);
    m_datagrams.clear();
}
