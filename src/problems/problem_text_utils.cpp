#include "problems/problem_text_utils.h"

#include <regex>
#include <vector>

#include "core/fen.h"
#include "platform/text.h"
#include "problems/language.h"
#include "problems/text_utils.h"

namespace {

// The year pattern: one delimiter, "1", "2" or "|", then three digits. The delimiter class
// spells out the white space of ECMAScript's \s (which the standard library's classic
// locale limits to ASCII), so that the pattern finds what a JavaScript RegExp finds.
const std::wregex& YearPattern()
{
    static const std::wregex pattern(
        L"[\t\n\v\f\r \u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff|\\(\\/]"
        L"[1|2][0-9][0-9][0-9]",
        std::regex::ECMAScript);
    return pattern;
}

bool IsAllDigits(const std::wstring& ws)
{
    for (wchar_t c : ws)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

}  // namespace

int64_t FindYearInText(const std::wstring& wsText, size_t nStart)
{
    if (nStart >= wsText.size())
        return -1;
    std::wsmatch match;
    const auto first = wsText.begin() + static_cast<std::ptrdiff_t>(nStart);
    if (!std::regex_search(first, wsText.end(), match, YearPattern()))
        return -1;
    return static_cast<int64_t>(nStart) + static_cast<int64_t>(match.position(0));
}

std::wstring ReadTokenAfterColon(const std::wstring& wsLine)
{
    const std::string sLine = platform::WideToUtf8(wsLine);
    const size_t nColon = sLine.find(':');
    size_t i = nColon == std::string::npos ? 0 : nColon + 1;
    while (i < sLine.size() && sLine[i] == ' ')
        ++i;
    const size_t nEnd = sLine.find(' ', i);
    return platform::Utf8ToWide(sLine.substr(i, nEnd == std::string::npos ? std::string::npos : nEnd - i));
}

std::wstring ReadDatabaseIdFromLine(const std::wstring& wsLine)
{
    std::vector<std::wstring> words;
    SplitWide(wsLine, L' ', words);
    if (words.empty())
        return {};
    const std::wstring& wsLast = words.back();
    const bool bPdb = !wsLast.empty() && wsLast[0] == L'P';
    const std::wstring wsExamined = bPdb ? wsLast.substr(1) : wsLast;
    if (!wsExamined.empty() && IsAllDigits(wsExamined))
        return bPdb ? wsLast : L"Y" + wsLast;

    const size_t nOpen = wsLine.find(L'(');
    const size_t nClose = wsLine.find(L')');
    if (nOpen != std::wstring::npos && nClose != std::wstring::npos && nOpen < nClose) {
        if (IsValidFEN(platform::WideToUtf8(wsLine.substr(nOpen + 1))))
            return L"M" + ReadTokenAfterColon(wsLine);
    }
    return {};
}

std::wstring GetMateQualityText(uint8_t chMateQuality)
{
    if (chMateQuality <= 1)
        return {};
    if (chMateQuality == 3)
        return GetLanguageText(L" mat idealny", L" ideal mate", L" ідеальний мат");
    return GetLanguageText(L" mat wzorowy", L" model mate", L" зразковий мат");
}
