#include "online/http_connect.h"

namespace {

bool IsSafeUrlByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == '?' || c == '=' || c == '&';
}

std::string EncodeObject(std::string_view object)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(object.size());
    for (char ch : object) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsSafeUrlByte(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace

HTTPConnect::HTTPConnect(std::string_view serverAddress, const platform::THttpGetOptions& options,
                         uint32_t nMinIntervalMs, CRequestRateLimiter::TClock clock,
                         CRequestRateLimiter::TSleep sleep)
    : m_sServerAddress(serverAddress),
      m_options(options),
      m_rateLimiter(nMinIntervalMs, std::move(clock), std::move(sleep))
{
    m_options.m_sUserAgent = kHttpConnectUserAgent;
    const auto address = platform::ParseHttpAddress(m_sServerAddress);
    // A base with a query cannot take an object after it.
    m_bConnected = address && address->m_sPathAndQuery.find('?') == std::string::npos;
    if (m_bConnected && m_sServerAddress.back() != '/')
        m_sServerAddress.push_back('/');
}

HTTPConnect::~HTTPConnect() = default;

std::optional<std::string> HTTPConnect::GetHTMLPage(std::string_view object)
{
    if (!m_bConnected)
        return std::nullopt;
    if (!object.empty() && object.front() == '/')
        object.remove_prefix(1);
    if (!m_rateLimiter.WaitForSlot(m_options.m_nTotalTimeoutMs))
        return std::nullopt;
    platform::THttpResponse response = platform::HttpGet(m_sServerAddress + EncodeObject(object), m_options);
    if (!response.IsOk())
        return std::nullopt;
    return std::move(response.m_sBody);
}
