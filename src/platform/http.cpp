#include "platform/http.h"

#include "platform/internal.h"

namespace platform {

namespace {

bool IsHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.';
}

}  // namespace

std::optional<THttpAddress> ParseHttpAddress(std::string_view url)
{
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '#' || c == '\\')
            return std::nullopt;
    }
    THttpAddress address;
    if (StartsWithNoCaseAscii(url, "https://")) {
        address.m_bSecure = true;
        address.m_nPort = 443;
        url.remove_prefix(8);
    } else if (StartsWithNoCaseAscii(url, "http://")) {
        address.m_nPort = 80;
        url.remove_prefix(7);
    } else {
        return std::nullopt;
    }

    const size_t nAuthorityEnd = url.find_first_of("/?");
    std::string_view authority = url.substr(0, nAuthorityEnd);
    std::string_view rest = nAuthorityEnd == std::string_view::npos ? std::string_view()
                                                                    : url.substr(nAuthorityEnd);
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;

    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const size_t nClose = authority.find(']');
        if (nClose == std::string_view::npos || nClose == 1)
            return std::nullopt;
        const std::string_view host = authority.substr(1, nClose - 1);
        for (char c : host)
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                  c == ':' || c == '.'))
                return std::nullopt;
        address.m_sHost = host;
        const std::string_view after = authority.substr(nClose + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
            if (port.empty())
                return std::nullopt;
        }
    } else {
        const size_t nColon = authority.find(':');
        const std::string_view host = authority.substr(0, nColon);
        if (host.empty())
            return std::nullopt;
        for (char c : host)
            if (!IsHostCharacter(c))
                return std::nullopt;
        address.m_sHost = host;
        if (nColon != std::string_view::npos) {
            port = authority.substr(nColon + 1);
            if (port.empty())
                return std::nullopt;
        }
    }
    if (!port.empty()) {
        uint32_t n = 0;
        for (char c : port) {
            if (c < '0' || c > '9' || port.size() > 5)
                return std::nullopt;
            n = n * 10 + static_cast<uint32_t>(c - '0');
        }
        if (n == 0 || n > 65535)
            return std::nullopt;
        address.m_nPort = static_cast<uint16_t>(n);
    }

    address.m_sPathAndQuery = rest.empty() ? std::string("/") : std::string(rest);
    if (address.m_sPathAndQuery.front() == '?')
        address.m_sPathAndQuery.insert(0, "/");
    return address;
}

}  // namespace platform
