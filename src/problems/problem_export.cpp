#include "problems/problem_export.h"

#include <algorithm>

#include "core/chessboard.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/problem_file.h"
#include "problems/sort_indications.h"
#include "problems/text_utils.h"

namespace {

// The plies an "After <u>[*] move(s): " (or " moves: ") prefix stands for, and where the
// text after its marker starts; 0 plies when the description has no such prefix.
int64_t ReadAfterPrefix(const std::wstring& wsText, size_t& nRest)
{
    const size_t nAfter = wsText.find(L"After ");
    if (nAfter == std::wstring::npos)
        return 0;
    const size_t nStart = nAfter + 6;
    const size_t nMarker1 = wsText.find(L" move(s): ", nStart);
    const size_t nMarker2 = wsText.find(L" moves: ", nStart);
    const size_t nMarker = std::min(nMarker1, nMarker2);
    if (nMarker == std::wstring::npos || nMarker == nStart)
        return 0;
    bool bStar = false;
    int64_t u = 0;
    for (size_t i = nStart; i < nMarker; ++i) {
        const wchar_t c = wsText[i];
        if (c == L'*' && i + 1 == nMarker && i > nStart) {
            bStar = true;
        } else if (IsAsciiDigitW(c)) {
            if (u < 100000000)
                u = u * 10 + (c - L'0');
        } else {
            return 0;
        }
    }
    nRest = nMarker + (nMarker == nMarker1 ? 10 : 8);
    return bStar ? 2 * u - 1 : 2 * u;
}

}  // namespace

std::wstring FormatProblemText(const TChessboard& position, bool bVariantsAndSortIndications,
                               uint8_t chVariantNameMode, bool bTags)
{
    const TChessProblem* pProblem = position.problem;
    const bool bAtStart = position.pliesLeft == position.rootPlies;
    std::wstring wsDescription = pProblem ? pProblem->m_wsDescription : std::wstring();
    if (!bAtStart) {
        const int64_t k = static_cast<int64_t>(position.rootPlies) - position.pliesLeft;
        size_t nRest = 0;
        const int64_t m = ReadAfterPrefix(wsDescription, nRest);
        const int64_t t = m > 0 ? m + k : k;
        std::wstring wsPrefix = L"After " + std::to_wstring((t + 1) / 2) + ((t & 1) ? L"*" : L"") + L" move(s): ";
        wsDescription = wsPrefix + (m > 0 ? wsDescription.substr(nRest) : wsDescription);
    }
    if (wsDescription.size() > 512)
        wsDescription.resize(512);
    // The block's description is one line.
    for (wchar_t& c : wsDescription)
        if (c == L'\n' || c == L'\r')
            c = L' ';

    std::wstring ws = L"#" + std::to_wstring(position.pliesLeft / 2 + 1) + L"\n";
    if (pProblem != nullptr && bTags)
        ws += FormatTagsBlock(*pProblem);
    if (pProblem != nullptr && bVariantsAndSortIndications && bAtStart) {
        ws += FormatVariantsBlock(*pProblem, chVariantNameMode);
        if (!pProblem->m_SortIndications.IsEmpty())
            ws += L"//@SortIndications: " + platform::Utf8ToWide(FormatSortIndications(pProblem->m_SortIndications)) +
                  L"\n";
    }
    ws += L"{  Description: " + wsDescription + L"\n";
    ws += L"  FEN: " + platform::Utf8ToWide(position.GetFEN(false)) + L"\n";
    ws += L"}";
    return ws;
}
