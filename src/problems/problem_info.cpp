#include "problems/problem_info.h"

#include <string_view>
#include <vector>

#include "core/chessboard.h"
#include "core/fen.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/problem_text_utils.h"
#include "problems/text_utils.h"

namespace {

bool StartsWith(const std::wstring& ws, std::wstring_view prefix) {
    return ws.size() >= prefix.size() && std::wstring_view(ws).substr(0, prefix.size()) == prefix;
}

struct TAwardEntry {
    int16_t award;
    std::vector<std::wstring_view> prefixes;
    std::vector<std::wstring_view> anywhere;
};

// In the order they are tried; the first match wins.
const TAwardEntry AwardTable[] = {
    {1, {L"1st Prize", L"1st Place", L"1st-2nd Place", L"1st-2nd Prize", L"1st-3rd Prize"}, {L"1. Preis", L"1. Platz"}},
    {1, {L"1.-2. Preis"}, {}},
    {2, {L"2nd Prize", L"2nd Place", L"2nd-3rd Place", L"2nd-3rd Prize", L"2nd-4th Prize"}, {L"2. Preis", L"2. Platz"}},
    {2, {L"2.-3. Preis"}, {}},
    {3, {L"3rd Prize", L"3rd Place", L"3rd-4th Place", L"3rd-4th Prize", L"3rd-5th Prize"}, {L"3. Preis", L"3. Platz"}},
    {3, {L"3.-4. Preis"}, {}},
};

int16_t MatchAward(const std::wstring& wsLine) {
    for (const TAwardEntry& e : AwardTable) {
        for (std::wstring_view p : e.prefixes)
            if (StartsWith(wsLine, p)) return e.award;
        for (std::wstring_view a : e.anywhere)
            if (wsLine.find(a) != std::wstring::npos) return e.award;
    }
    return 0;
}

// The decimal number of the digit run starting at i (at most nine digits read).
uint32_t ReadNumberAt(const std::wstring& ws, size_t i) {
    uint32_t n = 0;
    for (int k = 0; i < ws.size() && IsAsciiDigitW(ws[i]); ++i, ++k) {
        if (k == 9) return 0xFFFFFFFFu;
        n = n * 10 + uint32_t(ws[i] - L'0');
    }
    return n;
}

bool IsYearNumber(uint32_t n) { return n >= 1000 && n <= 2999; }

// The index of the next year candidate's first digit at or after nFrom (searching from
// the start with nFrom 0), or npos.
size_t FindYearCandidate(const std::wstring& ws, size_t nFrom) {
    if (nFrom >= ws.size()) return std::wstring::npos;
    int64_t k = FindYearInText(ws, nFrom);
    return k < 0 ? std::wstring::npos : size_t(k) + 1;
}

void AppendAuthor(TProblemInfo& info, const std::wstring& wsName) {
    if (!info.authors.empty()) info.authors += L", ";
    info.authors += wsName;
}

}  // namespace

bool ParseSourceReference(const std::wstring& wsLine, std::wstring& wsOut) {
    wsOut.clear();
    if (StartsWith(wsLine, L"Albrecht: "))
        wsOut = L"A" + wsLine.substr(10);
    else if (StartsWith(wsLine, L"PDB: "))
        wsOut = wsLine.substr(5);
    else if (StartsWith(wsLine, L"Meson: "))
        wsOut = L"M" + wsLine.substr(7);
    return !wsOut.empty();
}

TProblemInfo ParseProblemInfo(const std::wstring& wsText) {
    TProblemInfo info;
    bool bAuthorsByWords = false;  // a PDB reference: author lines are plain names
    size_t nStart = 0;
    for (size_t nLine = 0; nStart <= wsText.size(); ++nLine) {
        size_t nEnd = wsText.find(L'\n', nStart);
        if (nEnd == std::wstring::npos) nEnd = wsText.size();
        std::wstring line = wsText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        for (wchar_t c : {L'\r', L' ', L'\t', L'>'}) line = TrimCharW(line, c);

        if (int16_t award = MatchAward(line)) {
            info.award = award;
            info.found = true;
        }
        if (nLine == 0) {
            std::wstring wsRef = ReadDatabaseIdFromLine(line);
            if (!wsRef.empty()) {
                info.reference = wsRef;
                info.found = true;
                bAuthorsByWords = wsRef[0] == L'P';
                continue;
            }
        }
        if (line.size() >= 2 && line[0] == L'#' && IsAsciiDigitW(line[1])) {
            uint32_t n = ReadNumberAt(line, 1);
            if (n != 0 && n != 0xFFFFFFFFu) {
                info.moves = n;
                info.found = true;
                continue;
            }
        }
        std::wstring wsShort;
        if (!info.reference.empty() && ParseSourceReference(line, wsShort)) info.reference += L", " + wsShort;
        if (LooksLikeFenPlacement(line)) {
            info.fen = platform::WideToUtf8(line);
            info.found = true;
            continue;
        }

        // Year.
        bool bYearTaken = false;
        size_t cand = (line.size() == 4 && (line[0] == L'1' || line[0] == L'2')) ? 0 : FindYearCandidate(line, 0);
        while (cand != std::wstring::npos && info.year == 0) {
            uint32_t i = ReadNumberAt(line, cand);
            size_t next = line.size() == 4 && cand == 0 ? std::wstring::npos : FindYearCandidate(line, cand + 1);
            if (!IsYearNumber(i)) {
                cand = next;
                continue;
            }
            uint32_t year = i;
            if (next != std::wstring::npos) {
                uint32_t j = ReadNumberAt(line, next);
                size_t k = cand;
                while (k > 0 && (line[k - 1] == L' ' || line[k - 1] == L'\t')) --k;
                if (IsYearNumber(j) && k > 0 && (line[k - 1] == L'.' || line[k - 1] == L'-')) year = j;
            }
            info.year = year;
            info.found = true;
            bYearTaken = true;
            break;
        }
        if (bYearTaken) continue;

        // Authors.
        if (bAuthorsByWords) {
            bool bDigit = false;
            for (wchar_t c : line) bDigit |= IsAsciiDigitW(c);
            if (line.find(L' ') != std::wstring::npos && !bDigit) {
                AppendAuthor(info, line);
                info.found = true;
            }
        } else if (line.find(L", ") != std::wstring::npos) {
            std::vector<std::wstring> parts;
            size_t a = 0;
            for (;;) {
                size_t comma = line.find(L',', a);
                std::wstring part = line.substr(a, comma == std::wstring::npos ? std::wstring::npos : comma - a);
                part = TrimCharW(part, L' ');
                parts.push_back(part);
                if (comma == std::wstring::npos) break;
                a = comma + 1;
            }
            if (parts.size() == 2 && !(parts[0].size() && IsAsciiDigitW(parts[0][0])) &&
                !(parts[1].size() && IsAsciiDigitW(parts[1][0]))) {
                AppendAuthor(info, parts[1] + L" " + parts[0]);
                info.found = true;
            }
        }
    }
    return info;
}

void ApplyProblemInfo(TChessboard& position, const TProblemInfo& info) {
    TChessProblem* problem = position.problem;
    if (info.moves > 0) {
        uint32_t plies = 2 * info.moves - 1;
        if (plies > 599) plies = 599;
        if (problem) {
            problem->m_nPlies = uint16_t(plies);
            problem->m_nMaxPlies = uint16_t(plies);
        }
        position.rootPlies = uint16_t(plies);
        position.pliesLeft = uint16_t(plies);
    }
    if (problem) {
        if (!info.authors.empty() || info.year != 0 || !info.reference.empty()) {
            std::wstring ws = info.authors;
            if (info.year != 0) ws += (ws.empty() ? L"" : L", ") + std::to_wstring(info.year);
            if (!info.reference.empty()) ws += (ws.empty() ? L"" : L", ") + info.reference;
            problem->m_wsDescription = ws;
        }
        static const wchar_t* const Tags[] = {L"1st prize", L"2nd prize", L"3rd prize"};
        if (info.award >= 1 && info.award <= 3) problem->m_setTags.insert(Tags[info.award - 1]);
    }
    if (!info.fen.empty()) position.SetFromFEN(info.fen, nullptr, nullptr);
}
