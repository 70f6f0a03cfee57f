/*
 * Reports route and link changes through a non-blocking netlink socket: changed() drains every
 * queued message and reports whether any arrived. When the socket cannot be made, it instead
 * answers true at most once per half second.
 */
#include "RouteWatch.h"

#include <cerrno>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr auto FallbackPeriod = std::chrono::milliseconds(500);

} // namespace

RouteWatch::RouteWatch()
{
    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_socket < 0)
        return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE | RTMGRP_LINK;
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

RouteWatch::~RouteWatch()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool RouteWatch::changed()
{
    if (m_socket < 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now < m_nextLook)
            return false;
        // The first call answers true, because m_nextLook starts at the clock's epoch.
        m_nextLook = now + FallbackPeriod;
        return true;
    }
    // What changed does not matter: any route or link message means "look again".
    bool any = false;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            any = true;
            continue;
        }
        // Overrun (ENOBUFS): messages were lost, so something changed.
        if (got < 0 && errno == ENOBUFS) {
            any = true;
            continue;
        }
        // The queue is empty (EAGAIN, as the socket does not block), or another error came:
        // reading stops.
        break;
    }
    return any;
}
