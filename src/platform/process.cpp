#include "platform/process.h"

#include "platform/internal.h"

namespace platform {

bool IsWebLink(std::wstring_view url)
{
    size_t hostStart;
    if (StartsWithNoCaseAscii(url, L"http://")) hostStart = 7;
    else if (StartsWithNoCaseAscii(url, L"https://")) hostStart = 8;
    else return false;
    if (url.size() == hostStart || url[hostStart] == L'/') return false;  // a host is needed
    for (const wchar_t c : url) {
        if (c <= L' ' || c == 0x7F || c == L'"') return false;
    }
    return true;
}

std::wstring BuildWindowsCommandLine(const std::vector<std::wstring>& argv)
{
    std::wstring line;
    for (size_t n = 0; n < argv.size(); ++n) {
        const std::wstring& arg = argv[n];
        if (n > 0) line.push_back(L' ');
        if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
            line += arg;
            continue;
        }
        // Inside quotes, backslashes are literal unless they precede a quote: then they
        // are doubled, and the quote itself is escaped.
        line.push_back(L'"');
        size_t nBackslashes = 0;
        for (const wchar_t c : arg) {
            if (c == L'\\') {
                ++nBackslashes;
                continue;
            }
            if (c == L'"') {
                line.append(nBackslashes * 2 + 1, L'\\');
            } else {
                line.append(nBackslashes, L'\\');
            }
            nBackslashes = 0;
            line.push_back(c);
        }
        line.append(nBackslashes * 2, L'\\');
        line.push_back(L'"');
    }
    return line;
}

CProcessHandle::~CProcessHandle()
{
    Release();
}

CProcessHandle::CProcessHandle(CProcessHandle&& other) noexcept
    : m_nId(other.m_nId), m_handle(other.m_handle), m_exitCode(other.m_exitCode)
{
    other.m_nId = 0;
    other.m_handle = 0;
}

CProcessHandle& CProcessHandle::operator=(CProcessHandle&& other) noexcept
{
    if (this != &other) {
        Release();
        m_nId = other.m_nId;
        m_handle = other.m_handle;
        m_exitCode = other.m_exitCode;
        other.m_nId = 0;
        other.m_handle = 0;
    }
    return *this;
}

}  // namespace platform
