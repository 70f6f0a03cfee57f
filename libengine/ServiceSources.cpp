/*
 * Keeps the numeric addresses of the service's hosts. trust replaces the hosts and starts a new
 * generation; resolve asks belle-sip to resolve each host; resolved adds the answers under the
 * mutex unless a later trust has moved the generation on. trusted compares a socket's address with
 * that set, both normalised so that a mapped IPv4 address matches its plain form.
 */
#include "ServiceSources.h"

#include <bctoolbox/port.h>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// The host part of an address the phone passed ("sip:user@host:port", "host:port" or "host").
std::string hostOf(const std::string& text)
{
    if (text.empty())
        return {};
    const bool scheme = text.rfind("sip:", 0) == 0 || text.rfind("sips:", 0) == 0;
    belle_sip_uri_t* uri = belle_sip_uri_parse((scheme ? text : "sip:" + text).c_str());
    if (!uri)
        return {};
    belle_sip_object_ref(uri);
    const char* host = belle_sip_uri_get_host(uri);
    std::string found = host ? host : "";
    belle_sip_object_unref(uri);
    return found;
}

// The numeric form the filter compares: IPv4 addresses mapped into IPv6 are given plainly.
std::string plainAddress(std::string ip)
{
    constexpr const char* Mapped = "::ffff:";
    if (ip.rfind(Mapped, 0) == 0 && ip.find('.') != std::string::npos)
        ip.erase(0, std::char_traits<char>::length(Mapped));
    return ip;
}

struct Resolution
{
    ServiceSources* sources;
    unsigned generation;
};

} // namespace

std::vector<std::string> ServiceSources::hostsOf(const AccountSettings& settings)
{
    std::vector<std::string> hosts;
    for (const std::string& text :
         {settings.registrar.empty() ? settings.identity : settings.registrar, settings.proxy}) {
        if (std::string host = hostOf(text); !host.empty())
            hosts.push_back(std::move(host));
    }
    return hosts;
}

void ServiceSources::trust(belle_sip_stack_t* stack, std::vector<std::string> hosts)
{
    {
        std::lock_guard lock(m_mutex);
        m_hosts = std::move(hosts);
        // The old addresses go at once, so until new answers arrive no request counts as coming
        // from the service.
        m_addresses.clear();
        ++m_generation;
    }
    resolve(stack);
}

void ServiceSources::resolveAgain(belle_sip_stack_t* stack)
{
    resolve(stack);
}

void ServiceSources::resolve(belle_sip_stack_t* stack)
{
    std::vector<std::string> hosts;
    unsigned generation = 0;
    {
        std::lock_guard lock(m_mutex);
        hosts = m_hosts;
        generation = m_generation;
    }
    // Without a running stack only the hosts are kept, for a later resolveAgain.
    if (!stack)
        return;
    for (const std::string& host : hosts) {
        // A numeric host is answered at once, from inside this call; a name when the SIP stack has
        // its answer, on a later turn of the worker.
        auto* resolution = new Resolution{this, generation};
        // Only IPv4 addresses are asked for; the callback deletes the Resolution it is given.
        belle_sip_stack_resolve_a(stack, host.c_str(), 5060, AF_INET, &ServiceSources::resolved, resolution);
    }
}

void ServiceSources::resolved(void* data, belle_sip_resolver_results_t* results)
{
    auto* resolution = static_cast<Resolution*>(data);
    ServiceSources& sources = *resolution->sources;
    const unsigned generation = resolution->generation;
    delete resolution;
    std::lock_guard lock(sources.m_mutex);
    if (generation != sources.m_generation || !results)
        return;
    for (const addrinfo* ai = belle_sip_resolver_results_get_addrinfos(results); ai; ai = ai->ai_next) {
        char ip[64] = {};
        int port = 0;
        if (bctbx_addrinfo_to_ip_address(ai, ip, sizeof ip, &port) == 0)
            sources.m_addresses.insert(plainAddress(ip));
    }
}

bool ServiceSources::trusted(const std::string& ip) const
{
    std::lock_guard lock(m_mutex);
    return m_addresses.count(plainAddress(ip)) > 0;
}
