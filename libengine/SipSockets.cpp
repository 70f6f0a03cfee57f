#include "SipSockets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <dirent.h>
#include <unistd.h>

namespace {

// The inodes of the sockets in a kernel table (/proc/net/udp, tcp, udp6 or tcp6) that `wanted`
// accepts, given the local port.
template <typename Wanted>
void collect(const char* table, Wanted wanted, std::set<unsigned long>& inodes)
{
    FILE* file = std::fopen(table, "re");
    if (!file)
        return;
    char line[512];
    std::fgets(line, sizeof line, file);  // the column names
    while (std::fgets(line, sizeof line, file)) {
        unsigned localPort = 0;
        unsigned long inode = 0;
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
        if (std::sscanf(line, " %*d: %*[0-9A-Fa-f]:%x %*[0-9A-Fa-f]:%*x %*x %*x:%*x %*x:%*x %*x %*u %*u %lu",
                        &localPort, &inode) == 2 &&
            inode != 0 && wanted(int(localPort)))
            inodes.insert(inode);
    }
    std::fclose(file);
}

} // namespace

std::vector<int> SipSockets::find(LinphoneCore* core)
{
    std::vector<int> descriptors;
    LinphoneTransports* used = linphone_core_get_transports_used(core);
    if (!used)
        return descriptors;
    const int udpPort = linphone_transports_get_udp_port(used);
    // TLS runs over TCP: a TLS account's connection to its proxy is a TCP socket too.
    const bool tcp = linphone_transports_get_tcp_port(used) > 0
        || linphone_transports_get_tls_port(used) != LC_SIP_TRANSPORT_DISABLED;
    linphone_transports_unref(used);

    std::set<unsigned long> inodes;
    // liblinphone's sockets may be IPv6 ones that also take IPv4.
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"})
        collect(table, [udpPort](int port) { return udpPort > 0 && port == udpPort; }, inodes);
    // TCP, when the stack listens on it (the account's transport): the listener and the
    // connections to the registrar or a peer, whatever their local port.
    if (tcp) {
        for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"})
            collect(table, [](int) { return true; }, inodes);
    }
    if (inodes.empty())
        return descriptors;

    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return descriptors;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/fd/") + entry->d_name;
        char target[64];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode))
            descriptors.push_back(std::atoi(entry->d_name));
    }
    closedir(fds);
    return descriptors;
}
