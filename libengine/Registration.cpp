#include "Registration.h"

#include "Encryption.h"
#include "RegistrationStatus.h"

#include <algorithm>
#include <string>

using namespace std::chrono_literals;

#include <linphone/factory.h>

namespace {

// How long a first registration over TLS may take, handshake and answer, before it counts as lost.
constexpr auto TlsAnswerTime = 10s;

// A liblinphone address from a text the phone passed; a bare host gets the "sip:" scheme.
LinphoneAddress* parseAddress(const std::string& text)
{
    if (text.empty())
        return nullptr;
    std::string uri = text;
    if (uri.rfind("sip:", 0) != 0 && uri.rfind("sips:", 0) != 0)
        uri = "sip:" + uri;
    return linphone_factory_create_address(linphone_factory_get(), uri.c_str());
}

// REGISTER goes to the server address, not to an outbound route: with a proxy, the proxy is the
// server address and the identity keeps the registrar's domain.
const std::string& serverText(const AccountSettings& settings)
{
    const std::string& target = settings.proxy.empty() ? settings.registrar : settings.proxy;
    return target.empty() ? settings.identity : target;
}

// The address REGISTER and calls are sent to: the host (and port) of `where`, no user part, with
// the transport the phone asked for. Over TLS a server without a port is reached on the TLS port
// itself, not through a DNS service lookup.
LinphoneAddress* serverAddress(const std::string& where, const AccountSettings& settings)
{
    LinphoneAddress* address = parseAddress(where);
    if (!address)
        return nullptr;
    linphone_address_set_username(address, nullptr);
    linphone_address_set_display_name(address, nullptr);
    if (settings.tls) {
        linphone_address_set_transport(address, LinphoneTransportTls);
        if (linphone_address_get_port(address) <= 0)
            linphone_address_set_port(address, Encryption::DefaultTlsPort);
    } else {
        linphone_address_set_transport(address, settings.udp ? LinphoneTransportUdp : LinphoneTransportTcp);
    }
    return address;
}

} // namespace

void Registration::report(int status) const
{
    m_callbacks.registration(status);
}

bool Registration::validAddresses(const AccountSettings& settings) const
{
    LinphoneAddress* identity = parseAddress(settings.identity);
    LinphoneAddress* server = serverAddress(serverText(settings), settings);
    const bool valid = identity && server;
    if (identity)
        linphone_address_unref(identity);
    if (server)
        linphone_address_unref(server);
    if (!valid)
        report(RegistrationStatus::NotAnAddress);
    return valid;
}

int Registration::add(LinphoneCore* core, const AccountSettings& settings)
{
    LinphoneAddress* identity = parseAddress(settings.identity);
    LinphoneAddress* server = serverAddress(serverText(settings), settings);
    if (!identity || !server) {
        if (identity)
            linphone_address_unref(identity);
        if (server)
            linphone_address_unref(server);
        report(RegistrationStatus::NotAnAddress);
        return -1;
    }

    // One account at a time: a new registration replaces the previous one.
    for (auto& [id, account] : m_accounts) {
        linphone_core_remove_account(core, account);
        linphone_account_unref(account);
    }
    m_accounts.clear();
    linphone_core_clear_all_auth_info(core);

    LinphoneFactory* factory = linphone_factory_get();
    const char* realm = settings.realm.empty() || settings.realm == "*" ? nullptr : settings.realm.c_str();
    LinphoneAuthInfo* auth = linphone_factory_create_auth_info(
        factory, settings.user.c_str(), nullptr, settings.password.c_str(), nullptr, realm, nullptr);
    linphone_core_add_auth_info(core, auth);
    linphone_auth_info_unref(auth);

    if (const int first = AccountSettings::firstRtpPortFor(settings.firstRtpPort); first > 0)
        linphone_core_set_audio_port_range(core, first, first + AccountSettings::RtpPortSpan - 1);
    else
        linphone_core_set_audio_port(core, -1); // any free port

    LinphoneAccountParams* params = linphone_core_create_account_params(core);
    linphone_account_params_set_identity_address(params, identity);
    linphone_account_params_set_server_address(params, server);
    if (!settings.proxy.empty()) {
        bctbx_list_t* routes = bctbx_list_append(nullptr, server);
        linphone_account_params_set_routes_addresses(params, routes);
        bctbx_list_free(routes);
    }
    linphone_account_params_set_expires(params, AccountSettings::expirySeconds(settings.expiry));
    linphone_account_params_set_register_enabled(params, TRUE);
    LinphoneAccount* account = linphone_core_create_account(core, params);
    linphone_account_params_unref(params);
    linphone_address_unref(identity);
    linphone_address_unref(server);

    const int accountId = m_nextAccountId++;
    m_accounts[accountId] = account;
    linphone_core_add_account(core, account);
    linphone_core_set_default_account(core, account);
    m_tlsAnswerDue.reset();
    if (settings.tls)
        m_tlsAnswerDue = std::chrono::steady_clock::now() + TlsAnswerTime;
    if (!m_networkUp)
        report(RegistrationStatus::Unavailable);
    return accountId;
}

bool Registration::use(LinphoneCore* core, int accountId) const
{
    auto account = m_accounts.find(accountId);
    if (account == m_accounts.end())
        return false;
    linphone_core_set_default_account(core, account->second);
    return true;
}

void Registration::onStateChanged(LinphoneAccount* account, LinphoneRegistrationState state)
{
    // Only the account in use speaks to the phone; a replaced one may still be winding down.
    const bool current = std::any_of(m_accounts.begin(), m_accounts.end(),
                                     [account](const auto& entry) { return entry.second == account; });
    if (!current)
        return;
    if (state == LinphoneRegistrationOk || state == LinphoneRegistrationFailed)
        m_tlsAnswerDue.reset();
    using RegistrationStatus::Outcome;
    const Outcome outcome = state == LinphoneRegistrationOk       ? Outcome::Registered
                            : state == LinphoneRegistrationFailed ? Outcome::Failed
                                                                  : Outcome::Other;
    const LinphoneErrorInfo* info = linphone_account_get_error_info(account);
    const int code = info ? linphone_error_info_get_protocol_code(info) : 0;
    const bool transportError = info && linphone_error_info_get_reason(info) == LinphoneReasonIOError;
    if (const int status = RegistrationStatus::forOutcome(outcome, code, transportError, m_networkUp))
        report(status);
}

void Registration::turn(std::chrono::steady_clock::time_point now)
{
    if (!m_tlsAnswerDue || now < *m_tlsAnswerDue)
        return;
    m_tlsAnswerDue.reset();
    if (registering())
        report(RegistrationStatus::NoAnswer);
}

bool Registration::registering() const
{
    return std::any_of(m_accounts.begin(), m_accounts.end(), [](const auto& entry) {
        return linphone_account_get_state(entry.second) == LinphoneRegistrationProgress;
    });
}

bool Registration::settled() const
{
    return std::all_of(m_accounts.begin(), m_accounts.end(), [](const auto& entry) {
        const LinphoneRegistrationState state = linphone_account_get_state(entry.second);
        return state != LinphoneRegistrationProgress && state != LinphoneRegistrationOk;
    });
}

void Registration::release()
{
    m_tlsAnswerDue.reset();
    for (auto& [id, account] : m_accounts)
        linphone_account_unref(account);
    m_accounts.clear();
}

void Registration::setNetworkUp(LinphoneCore* core, bool up)
{
    if (up == m_networkUp)
        return;
    m_networkUp = up;
    linphone_core_set_network_reachable(core, up ? TRUE : FALSE);
    // liblinphone drops the registration quietly when the network goes; the phone hears of it.
    if (!up && !m_accounts.empty())
        report(RegistrationStatus::Unavailable);
}

void Registration::startNetwork(LinphoneCore* core, bool up)
{
    m_networkUp = up;
    linphone_core_set_network_reachable(core, up ? TRUE : FALSE);
}
