/*
 * Finds the process's descriptors that carry SIP traffic by walking /proc/self/fd. A descriptor
 * qualifies when it is an IPv4 or IPv6 socket that is either TCP, when the core uses TCP or TLS,
 * or UDP bound to the core's UDP port. Sockets already hung up or in error are dropped. gone tells
 * the caller when a polled descriptor has ended or now names something other than a socket.
 */
#include "SipSockets.h"

#include <cstdlib>

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

int socketOption(int descriptor, int option)
{
    int value = -1;
    socklen_t length = sizeof value;
    // -1 on failure, which matches no domain or protocol checked below.
    return getsockopt(descriptor, SOL_SOCKET, option, &value, &length) == 0 ? value : -1;
}

int localPort(int descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

} // namespace

bool SipSockets::isSipSocket(int descriptor, int udpPort, bool tcp)
{
    struct stat status
    {
    };
    if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
        return false;
    const int domain = socketOption(descriptor, SO_DOMAIN);
    if (domain != AF_INET && domain != AF_INET6)
        return false;
    const int protocol = socketOption(descriptor, SO_PROTOCOL);
    if (protocol == IPPROTO_TCP)
        return tcp;
    // A UDP port of zero or less matches no UDP socket; with port 5060, only a socket bound to
    // 5060 qualifies.
    return protocol == IPPROTO_UDP && udpPort > 0 && localPort(descriptor) == udpPort;
}

bool SipSockets::gone(int descriptor, short revents)
{
    if (revents & (POLLNVAL | POLLHUP | POLLERR))
        return true;
    struct stat status
    {
    };
    // A descriptor number closed and reused for a file or a pipe counts as gone too.
    return fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode);
}

std::vector<int> SipSockets::find(LinphoneCore* core)
{
    std::vector<int> descriptors;
    LinphoneTransports* used = linphone_core_get_transports_used(core);
    if (!used)
        return descriptors;
    const int udpPort = linphone_transports_get_udp_port(used);
    // TLS runs over TCP: a TLS account's connection to its proxy is a TCP socket too. Otherwise the
    // process's other TCP sockets (the phone's HTTPS) are none of the worker's business.
    const bool tcp = linphone_transports_get_tcp_port(used) > 0 ||
                     linphone_transports_get_tls_port(used) != LC_SIP_TRANSPORT_DISABLED;
    linphone_transports_unref(used);

    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return descriptors;
    const int listing = dirfd(fds);
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        const int descriptor = std::atoi(entry->d_name);
        // The listing's own descriptor is skipped: it is open only while the directory is read.
        if (descriptor != listing && isSipSocket(descriptor, udpPort, tcp))
            descriptors.push_back(descriptor);
    }
    closedir(fds);
    // A connection that ended would wake the worker at every sleep until its owner closes it: it
    // has nothing more to say.
    std::vector<pollfd> ended;
    for (const int descriptor : descriptors)
        ended.push_back({descriptor, 0, 0});
    ::poll(ended.data(), ended.size(), 0);
    std::vector<int> live;
    for (const pollfd& entry : ended) {
        if (!(entry.revents & (POLLHUP | POLLERR | POLLNVAL)))
            live.push_back(entry.fd);
    }
    return live;
}
