#pragma once

#include "AccountSettings.h"

#include <belle-sip/belle-sip.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

// The addresses of the service the phone registers with: its registrar's and its proxy's. Calls and
// everything else outside a call reach the phone through them; a request from any other host is
// someone on the network who found the phone's port. The names are resolved with the SIP stack's
// own resolver when an account is registered and again at each of its registrations (and when the
// network comes back), so that a service that moved is still recognised.
class ServiceSources
{
public:
    // The hosts of the account's registrar (or of its identity, when no registrar is given) and proxy.
    static std::vector<std::string> hostsOf(const AccountSettings& settings);

    // A new account: only its hosts' addresses are the service's from now on.
    void trust(belle_sip_stack_t* stack, std::vector<std::string> hosts);
    // The same hosts resolved again; addresses found are added to those known.
    void resolveAgain(belle_sip_stack_t* stack);
    // `ip` (numeric, as the socket saw it) is one of the service's addresses.
    bool trusted(const std::string& ip) const;

private:
    static void resolved(void* data, belle_sip_resolver_results_t* results);
    void resolve(belle_sip_stack_t* stack);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_hosts;
    std::set<std::string> m_addresses;
    // Results of a resolution started for a replaced account are dropped.
    unsigned m_generation = 0;
};
