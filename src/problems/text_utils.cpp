#include "problems/text_utils.h"

#include <cstdio>
#include <cwchar>

#include "platform/text.h"
#include "problems/text_link_segment.h"

std::atomic<uint32_t> g_nShownHeuristics{0};

std::string WideCStringToNarrow(const wchar_t* wszText)
{
    if (wszText == nullptr)
        return {};
    return platform::WideToUtf8(wszText);
}

std::string WideToNarrow(const std::wstring& wsText)
{
    return platform::WideToUtf8(wsText);
}

std::wstring NarrowToWide(const char* szText)
{
    if (szText == nullptr)
        return {};
    return platform::Utf8ToWide(szText);
}

std::wstring NarrowStringToWide(const std::string& sText)
{
    return platform::Utf8ToWide(sText);
}

std::wstring ExceptionTextToWide(const char* szText)
{
    return NarrowToWide(szText);
}

namespace {

// The common rule of the emptying splitters: a separator ends a piece; the rest after
// the last separator becomes a piece only when it is not empty.
template <typename String, typename IsSeparator>
void SplitDroppingEmptyTail(const String& text, IsSeparator isSeparator, std::vector<String>& out)
{
    out.clear();
    size_t nStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i])) {
            out.emplace_back(text, nStart, i - nStart);
            nStart = i + 1;
        }
    }
    if (nStart < text.size())
        out.emplace_back(text, nStart, text.size() - nStart);
}

}  // namespace

void SplitWide(const std::wstring& wsText, wchar_t chSeparator, std::vector<std::wstring>& out)
{
    SplitDroppingEmptyTail(wsText, [chSeparator](wchar_t ch) { return ch == chSeparator; }, out);
}

void SplitNarrowAnyOf(const std::string& sText, const std::string& sSeparators,
                      std::vector<std::string>& out)
{
    SplitDroppingEmptyTail(
        sText, [&sSeparators](char ch) { return sSeparators.find(ch) != std::string::npos; }, out);
}

void SplitNarrowAtBlanks(const std::string& sText, std::vector<std::string>& out)
{
    SplitDroppingEmptyTail(sText, [](char ch) { return ch == ' '; }, out);
}

void SplitNarrowKeepLast(const std::string& sText, char chSeparator, std::vector<std::string>& out)
{
    size_t nStart = 0;
    for (;;) {
        const size_t nPos = sText.find(chSeparator, nStart);
        if (nPos == std::string::npos) {
            out.emplace_back(sText, nStart);
            return;
        }
        out.emplace_back(sText, nStart, nPos - nStart);
        nStart = nPos + 1;
    }
}

void RemoveCharW(std::wstring& wsText, wchar_t ch)
{
    std::erase(wsText, ch);
}

std::wstring TrimCharW(const std::wstring& wsText, wchar_t ch)
{
    const size_t nFirst = wsText.find_first_not_of(ch);
    if (nFirst == std::wstring::npos)
        return {};
    const size_t nLast = wsText.find_last_not_of(ch);
    return wsText.substr(nFirst, nLast - nFirst + 1);
}

std::string IntToStringZeroPadded(int64_t nValue, int nMinWidth)
{
    std::string sText = std::to_string(nValue);
    if (nMinWidth > 0 && sText.size() < static_cast<size_t>(nMinWidth))
        sText.insert(0, static_cast<size_t>(nMinWidth) - sText.size(), '0');
    return sText;
}

std::wstring IntToWString(int64_t nValue)
{
    return std::to_wstring(nValue);
}

std::string PadTwoDigits(const std::string& sText)
{
    if (sText.size() >= 2)
        return sText;
    return std::string(2 - sText.size(), '0') + sText;
}

std::string FormatShownHeuristicsHex()
{
    char szBuffer[16];
    std::snprintf(szBuffer, sizeof szBuffer, "%xh",
                  static_cast<unsigned>(g_nShownHeuristics.load(std::memory_order_relaxed)));
    return szBuffer;
}

TTextLinkSegment MakeTextLinkSegment(std::wstring wsText, std::string sUrl, std::wstring wsExtra)
{
    return TTextLinkSegment{std::move(wsText), std::move(sUrl), std::move(wsExtra)};
}

void AppendTextLinkSegment(TTextLinkSegments& segments, TTextLinkSegment&& segment)
{
    segments.push_back(std::move(segment));
}

bool ReplaceSegmentsText(TTextLinkSegments& segments, const std::wstring& wsNewText, bool bForce)
{
    size_t nMatched = 0;  // characters of the new text covered by whole segments so far
    size_t nStop = segments.size();
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::wstring& wsPiece = segments[i].m_wsText;
        if (wsNewText.compare(nMatched, wsPiece.size(), wsPiece) != 0
            || nMatched + wsPiece.size() > wsNewText.size()) {
            nStop = i;
            break;
        }
        nMatched += wsPiece.size();
    }
    if (nStop == segments.size()) {
        // Every segment matched: text added at the end becomes a plain segment of its own
        // (it would otherwise be dropped while the edit reports success).
        if (nMatched < wsNewText.size())
            segments.push_back(MakeTextLinkSegment(wsNewText.substr(nMatched), {}, {}));
        return true;
    }
    if (!bForce) {
        for (size_t i = nStop + 1; i < segments.size(); ++i) {
            if (!segments[i].m_sUrl.empty())
                return false;
        }
    }
    segments[nStop].m_wsText = wsNewText.substr(nMatched);
    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(nStop) + 1, segments.end());
    return true;
}
