#pragma once

#include <string>

// What the phone switched on with the encryption exports, in the standards' terms: the service's
// own scrambling is not known to this engine, so SIP encryption means SIP over TLS with the
// server's certificate checked, and RTP encryption means SRTP (SDES keys in the SDP), required of
// every call. The keys the exports carry key nothing. The last call for SIP, and the last for RTP,
// decides.
struct Encryption
{
    bool sipTls = false;
    bool srtp = false;
    // The trusted CAs (a PEM file); empty: the system's trust store.
    std::string caFile;

    static constexpr const char* SystemTrustStore = "/etc/ssl/certs/ca-certificates.crt";
    // The port of a TLS proxy whose address names none.
    static constexpr int DefaultTlsPort = 5061;

    const char* trustedCas() const { return caFile.empty() ? SystemTrustStore : caFile.c_str(); }
};
