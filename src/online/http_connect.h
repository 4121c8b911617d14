#pragma once
// One HTTP server and GET requests of objects on it: the connection class of the online
// tablebase client and of the message feed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "online/request_rate_limiter.h"
#include "platform/http.h"

// The user agent the program's requests name.
inline constexpr const char* kHttpConnectUserAgent = "InetURL:/1.0";

class HTTPConnect {
public:
    // serverAddress: an http or https address that objects are appended to, such as
    // "https://tablebase.example.org/". Requests to the server are spaced by at least
    // nMinIntervalMs (0: no spacing). Another address (or none) leaves the object without
    // a connection: every request then gives no answer and nothing is sent.
    explicit HTTPConnect(std::string_view serverAddress, const platform::THttpGetOptions& options = {},
                         uint32_t nMinIntervalMs = 0, CRequestRateLimiter::TClock clock = {},
                         CRequestRateLimiter::TSleep sleep = {});
    virtual ~HTTPConnect();
    HTTPConnect(const HTTPConnect&) = delete;
    HTTPConnect& operator=(const HTTPConnect&) = delete;

    bool IsConnected() const { return m_bConnected; }
    const std::string& GetServerAddress() const { return m_sServerAddress; }

    // The body of a GET of the object (a path relative to the server address, with its
    // query). Bytes outside the URL's safe set are percent-encoded. nullopt is "no
    // answer": no connection, no free request slot within the total time-out, a failed or
    // timed-out exchange, a status other than 200, or a body beyond the size bound.
    std::optional<std::string> GetHTMLPage(std::string_view object);

private:
    std::string m_sServerAddress;
    bool m_bConnected = false;
    platform::THttpGetOptions m_options;
    CRequestRateLimiter m_rateLimiter;
};
