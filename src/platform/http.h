#pragma once
// HTTP GET of one object: libcurl on Linux, WinINet on Windows, one interface. Every
// request has a connect time-out and a total time-out, and the body it returns is bounded
// in size. Only http and https addresses are accepted; https checks the server's
// certificate and host name. No credentials are ever sent, redirects are not followed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct THttpGetOptions {
    uint32_t m_nConnectTimeoutMs = 3000;
    // From the start of the request to the last byte of the body.
    uint32_t m_nTotalTimeoutMs = 5000;
    // A longer body ends the request with BodyTooLarge.
    size_t m_nMaxBodyBytes = size_t(1) << 20;
    std::string m_sUserAgent = "Quarnel";
};

enum class EHttpOutcome {
    Completed,       // a whole response arrived (look at the status code)
    BadAddress,      // not an http or https address this layer accepts
    ConnectFailed,   // name not resolved, connection refused, TLS handshake or certificate refused
    TimedOut,        // the connect or the total time-out ran out
    BodyTooLarge,    // the body would exceed the bound
    TransferFailed,  // the connection broke, the body was cut short, or another failure
};

struct THttpResponse {
    EHttpOutcome m_outcome = EHttpOutcome::TransferFailed;
    int32_t m_nStatusCode = 0;  // 0 when no status line arrived
    std::string m_sBody;        // the whole body when m_outcome is Completed, else empty

    // A whole response with status 200.
    bool IsOk() const { return m_outcome == EHttpOutcome::Completed && m_nStatusCode == 200; }
};

// Fetches the address with GET. Never throws for network failures; they come back as
// the outcome.
THttpResponse HttpGet(std::string_view url, const THttpGetOptions& options);

// The parts of an http or https address.
struct THttpAddress {
    bool m_bSecure = false;      // https
    std::string m_sHost;         // a name, an IPv4 address or an IPv6 address without brackets
    uint16_t m_nPort = 0;        // 80 or 443 unless given
    std::string m_sPathAndQuery; // starts with '/'
};

// Splits an address "http[s]://host[:port][/path][?query]"; the scheme is matched without
// regard to case. nullopt for other schemes, user names or passwords in the address,
// a missing host, a bad port, a fragment, and blanks or control characters anywhere.
std::optional<THttpAddress> ParseHttpAddress(std::string_view url);

}  // namespace platform
