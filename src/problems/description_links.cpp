#include "problems/description_links.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "platform/text.h"
#include "problems/settings.h"
#include "problems/text_utils.h"

namespace {

// Letters and digits for the word-start and address tests: ASCII letters and digits, and
// the letters beyond ASCII (everything from U+00C0 except the multiplication and division
// signs and the general punctuation and CJK symbol blocks).
bool IsAlphanumericW(wchar_t c)
{
    if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))
        return true;
    const uint32_t u = static_cast<uint32_t>(c);
    if (u < 0xC0 || u == 0xD7 || u == 0xF7)
        return false;
    return !(u >= 0x2000 && u <= 0x206F) && !(u >= 0x3000 && u <= 0x303F) && u != 0xFEFF;
}

wchar_t ToUpperAsciiW(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

std::wstring UpperCopy(const std::wstring& ws)
{
    std::wstring wsUpper = ws;
    for (wchar_t& c : wsUpper)
        c = ToUpperAsciiW(c);
    return wsUpper;
}

bool StartsWithNoCase(const std::wstring& ws, size_t nPos, const wchar_t* wszUpperPrefix)
{
    const size_t n = std::wcslen(wszUpperPrefix);
    if (nPos + n > ws.size())
        return false;
    for (size_t i = 0; i < n; ++i)
        if (ToUpperAsciiW(ws[nPos + i]) != wszUpperPrefix[i])
            return false;
    return true;
}

bool IsAddressCharacter(wchar_t c)
{
    return IsAlphanumericW(c) || (c != 0 && std::wcschr(L"!#$%&'()*+-./=?_", c) != nullptr);
}

// The first occurrence of one kind of reference at or after nFrom, or npos.
size_t FindLinkTokenOfKind(const wchar_t* wszKind, size_t nFrom, const std::wstring& wsUpper,
                           const std::wstring& wsText)
{
    const size_t nKind = std::wcslen(wszKind);
    const bool bHttp = std::wcscmp(wszKind, L"HTTP") == 0;
    const bool bYacpdb = nKind > 1 && !bHttp;
    size_t nPos = nFrom;
    for (;;) {
        nPos = wsUpper.find(wszKind, nPos);
        if (nPos == std::wstring::npos)
            return std::wstring::npos;
        if (nPos > 0 && IsAlphanumericW(wsText[nPos - 1])) {
            ++nPos;
            continue;
        }
        size_t nNext = nPos + nKind;
        if (bHttp) {
            if (nNext < wsUpper.size() && wsUpper[nNext] == L'S')
                ++nNext;
            if (nNext + 3 > wsUpper.size())
                return std::wstring::npos;
            if (wsUpper.compare(nNext, 3, L"://") == 0)
                return nPos;
            nPos += 4;
            continue;
        }
        if (nNext >= wsUpper.size())
            return std::wstring::npos;
        if (IsAsciiDigitW(wsUpper[nNext]) && (bYacpdb || wsText[nPos] == wszKind[0]))
            return nPos;
        nPos += bYacpdb ? 8 : 2;
    }
}

void AppendSegment(TTextLinkSegments& segments, std::wstring wsText, std::string sUrl)
{
    // Only http and https addresses with a host are ever offered as links; anything else
    // stays plain text.
    if (!sUrl.empty() && !platform::IsWebLink(platform::Utf8ToWide(sUrl)))
        sUrl.clear();
    AppendTextLinkSegment(segments, MakeTextLinkSegment(std::move(wsText), std::move(sUrl), {}));
}

}  // namespace

std::string EncodeLinkAddress(const std::wstring& wsText)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string sOut;
    for (const unsigned char c : platform::WideToUtf8(wsText)) {
        if (c > 0x20 && c < 0x7F && std::strchr("\"<>\\^`{|}", c) == nullptr) {
            sOut += static_cast<char>(c);
        } else {
            sOut += '%';
            sOut += kHex[c >> 4];
            sOut += kHex[c & 15];
        }
    }
    return sOut;
}

std::string BuildDatabaseLinkAddress(wchar_t chLetter, const std::string& sDigits)
{
    const wchar_t* pLetter = std::wcschr(LinkEndpointLetters, chLetter);
    if (chLetter == 0 || pLetter == nullptr || sDigits.empty() ||
        !std::all_of(sDigits.begin(), sDigits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    const std::wstring& wsBase = g_Settings.LinkEndpointBase[static_cast<size_t>(pLetter - LinkEndpointLetters)];
    if (!platform::IsWebLink(wsBase))
        return {};
    std::string sAddress = EncodeLinkAddress(wsBase);
    switch (chLetter) {
        case L'Y': return sAddress + "/?id=" + sDigits;
        case L'P': return sAddress + "/search.jsp?expression=PROBID='P" + sDigits + "'";
        case L'A': return sAddress + "/search5.php?spalten=ProblemNr&search=" + sDigits;
        case L'M': return sAddress + "/meson/pidsearch.pl?pid=" + sDigits + "&type=search";
        case L'G': return sAddress + "/comment.pl?t=2&k=" + sDigits;
        default: return sAddress + "/en/competitions/standard/annual/annual.php?ELEMENT_ID=" + sDigits;
    }
}

size_t FindNextLinkToken(size_t nFrom, const std::wstring& wsUpper, const std::wstring& wsText)
{
    static const wchar_t* const kKinds[] = {L"YACPDB=", L"P", L"A", L"M", L"Y", L"HTTP", L"G", L"S"};
    size_t nBest = std::wstring::npos;
    for (const wchar_t* wszKind : kKinds)
        nBest = std::min(nBest, FindLinkTokenOfKind(wszKind, nFrom, wsUpper, wsText));
    return nBest;
}

size_t ParseLinkToken(const std::wstring& wsText, size_t nPos, std::string& sDigits)
{
    sDigits.clear();
    if (StartsWithNoCase(wsText, nPos, L"YA")) {
        nPos += 7;
    } else if (StartsWithNoCase(wsText, nPos, L"HTTP")) {
        nPos += StartsWithNoCase(wsText, nPos, L"HTTPS") ? 8 : 7;
        while (nPos < wsText.size() && IsAddressCharacter(wsText[nPos]))
            ++nPos;
        return std::min(nPos, wsText.size());
    } else {
        ++nPos;
    }
    while (nPos < wsText.size() && IsAsciiDigitW(wsText[nPos])) {
        sDigits += static_cast<char>(wsText[nPos]);
        ++nPos;
    }
    return std::min(nPos, wsText.size());
}

bool SplitTextIntoLinks(const std::wstring& wsText, TTextLinkSegments& segments)
{
    bool bAppended = false;
    std::wstring wsWork = wsText;
    for (;;) {
        const std::wstring wsUpper = UpperCopy(wsWork);
        const size_t nToken = FindNextLinkToken(0, wsUpper, wsWork);
        if (nToken == std::wstring::npos) {
            if (bAppended && !wsWork.empty())
                AppendSegment(segments, wsWork, {});
            return bAppended;
        }
        std::string sDigits;
        const size_t nEnd = ParseLinkToken(wsWork, nToken, sDigits);
        const std::wstring wsReference = wsWork.substr(nToken, nEnd - nToken);
        const wchar_t chLetter = wsUpper[nToken];
        const std::string sUrl =
            chLetter == L'H' ? EncodeLinkAddress(wsReference) : BuildDatabaseLinkAddress(chLetter, sDigits);
        if (nToken > 0)
            AppendSegment(segments, wsWork.substr(0, nToken), {});
        AppendSegment(segments, wsReference, sUrl);
        bAppended = true;
        wsWork.erase(0, nEnd);
    }
}

bool SplitTextAtUrl(const std::wstring& wsText, TTextLinkSegments& segments)
{
    const std::wstring wsUpper = UpperCopy(wsText);
    size_t nStart = wsUpper.find(L"HTTP://");
    if (nStart == std::wstring::npos)
        nStart = wsUpper.find(L"HTTPS://");
    if (nStart == std::wstring::npos)
        return false;
    size_t nEnd = wsText.find(L' ', nStart);
    if (nEnd == std::wstring::npos)
        nEnd = wsText.size();
    if (nStart > 0)
        AppendSegment(segments, wsText.substr(0, nStart), {});
    const std::wstring wsAddress = wsText.substr(nStart, nEnd - nStart);
    AppendSegment(segments, wsAddress, EncodeLinkAddress(wsAddress));
    if (nEnd < wsText.size())
        AppendSegment(segments, wsText.substr(nEnd), {});
    return true;
}
