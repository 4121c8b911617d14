// The status-line result of the shown position, the memory status box and the walk through
// the positions of a type.
#include "search/precalc/precalc_tools.h"

#include "core/chessboard.h"
#include "heuristics/heuristic_bits.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/language.h"
#include "registers/global/global_register.h"
#include "registers/global/precalc_captions.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/global_register_lookup.h"
#include "registers/global/position_type.h"
#include "search/castling_rights.h"

#include <cwchar>
#include <cwctype>
#include <iterator>
#include <map>
#include <set>
#include <string>

namespace {

constexpr TLanguageText kTextReading = {L"Odczyt danych przeliczonych...", L"Reading precalculated data...",
                                        L"Читання попередньо обчислених даних..."};
constexpr TLanguageText kTextNoMate = {L"Brak mata w tej pozycji", L"No checkmate in this position",
                                       L"У цій позиції немає мату"};
constexpr TLanguageText kTextNoData = {L"Brak danych o tej pozycji", L"No data on this position",
                                       L"Немає даних про цю позицію"};
constexpr TLanguageText kTextIndexOfPosition = {L"indeks tej pozycji", L"index of this position",
                                                L"індекс цієї позиції"};
constexpr TLanguageText kTextBlackToMove = {L"Brak informacji o pozycjach przed ruchem czarnych",
                                            L"No information about positions before Black's move",
                                            L"Немає інформації про позиції перед ходом чорних"};
constexpr TLanguageText kTextNoTypeInfo = {L"Brak informacji o pozycjach tego typu",
                                           L"No information about positions of this type",
                                           L"Немає інформації про позиції цього типу"};
constexpr TLanguageText kTextBlackToMoveShort = {L"Brak info o pozycjach przed ruchem czarnych",
                                                 L"No info about positions before Black's move",
                                                 L"Немає інфо про позиції перед ходом чорних"};
constexpr TLanguageText kTextNoTypeInfoShort = {L"Brak info o pozycjach tego typu", L"No info on positions of this type",
                                                L"Немає інфо про позиції цього типу"};
constexpr TLanguageText kTextExpectedInteger = {L"Oczekiwano liczby całkowitej", L"Expected a integer number",
                                                L"Очікувалося ціле число"};
constexpr TLanguageText kTextNumberTooLarge = {L"Liczba jest zbyt duża", L"The number is too large",
                                               L"Число завелике"};
constexpr TLanguageText kTextStatusSize = {L"Bieżący rozmiar rejestru globalnego w pamięci: ",
                                           L"Current size of global register in memory: ",
                                           L"Поточний розмір глобального реєстру в пам'яті: "};
constexpr TLanguageText kTextStatusLoading = {L"\nWczytywanie ", L"\nLoading ", L"\nЗавантаження "};
constexpr TLanguageText kTextStatusPending = {L" rejestr(ów) w toku.", L" register(s) pending.",
                                              L" реєстр(ів) очікує."};
constexpr TLanguageText kTextStatusDetails = {L"\n\nSzczegóły:\n", L"\n\nDetails:\n", L"\n\nПодробиці:\n"};
constexpr TLanguageText kTextStatusLastAccess = {L" Ostatni dostęp ", L" LastAccess ", L" Останній доступ "};
constexpr TLanguageText kTextStatusSecondsAgo = {L" sek. temu", L" sec(s). ago", L" с тому"};
constexpr TLanguageText kTextStatusUnavailable = {L" niedostępne/zbędne/brak pamięci\n",
                                                  L" unavailable/redundant/not enough memory\n",
                                                  L" недоступно/зайве/недостатньо пам'яті\n"};

constexpr TLanguageText kTextOnlyAtStart = {
    L"Ta funkcja jest dostępna tylko w pozycji początkowej zadania.",
    L"This functionality is available only at the starting position of a problem.",
    L"Ця функція доступна лише в початковій позиції задачі."};
constexpr TLanguageText kTextRestartBrowsing = {L"Nie ma więcej takich pozycji. Rozpocząć od początku?",
                                                L"No more such positions. Restart search from beginning?",
                                                L"Більше таких позицій немає. Почати пошук спочатку?"};

// The longest-mate browsing state, kept between commands (window thread only).
struct TMaxMateBrowsing {
    std::set<std::uint64_t> m_setIndexes;
    TGlobalRegister* m_pRegister = nullptr;
    std::set<std::uint64_t>::const_iterator m_itCursor;
    std::int64_t m_nOrdinal = 0;
};
TMaxMateBrowsing& GetMaxMateBrowsing()
{
    static TMaxMateBrowsing state;
    return state;
}

int CountMen(const TChessboard& b, std::uint8_t nColour)
{
    int n = 0;
    for (const std::uint8_t code : b.squares) {
        n += (code & nColour) != 0 ? 1 : 0;
    }
    return n;
}

void ShowInformation(const TLanguageText& text)
{
    platform::GetUiHost().ShowMessage(GetLanguageText(text), GetLanguageText(kCaptionInformation),
                                      platform::UiIcon::Information);
}

// The register of the shown position's type: plain types by their material, six men and
// more only as the custom type of a blocked position.
TGlobalRegister* FindRegisterOfShownPosition(const TChessboard& position, int nMen)
{
    if (nMen == 0) {
        return nullptr;
    }
    if (nMen <= 5) {
        return GetGlobalRegisterForPosition(nullptr, position);
    }
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr) {
        return nullptr;
    }
    const bool bRootOrChange =
        position.parent == nullptr ||
        (position.parent->squares[position.lastMove.to] != 0 && position.lastMove.from != position.lastMove.to) ||
        (position.lastMove.kind & KIND_MASK) != 0;
    if ((position.Heur & SH_SINGLEQUEENMATE) == 0 && !bRootOrChange) {
        return nullptr;
    }
    if (position.parent != nullptr && position.whiteQueens == 0) {
        return nullptr;
    }
    CSquareSet fixedSquares, capturableSquares;
    const std::uint64_t nCode = GetPositionTypeCodeForShownBoard(position, fixedSquares, capturableSquares);
    if ((nCode & 1) == 0) {
        return nullptr;
    }
    return pCache->LookUp(position, nCode, false, &fixedSquares);
}

}  // namespace

std::uint16_t GetGlobalRegisterResultForBoard(const TChessboard& position)
{
    TGlobalRegister* pRegister = GetGlobalRegisterForPosition(nullptr, position);
    if (pRegister == nullptr) {
        return kNoPrecalcData;
    }
    const std::uint16_t nResult = pRegister->IsMateByIndex(position);
    MarkGlobalRegisterUsed(nullptr, pRegister, false);
    return nResult;
}

void ReadPrecalculatedResultForPosition(TChessboard& shown)
{
    const int nWhite = CountMen(shown, COLOR_WHITE);
    const int nBlack = CountMen(shown, COLOR_BLACK);
    platform::UiHost& host = platform::GetUiHost();
    bool bHasResult = false;
    std::uint16_t nResult = 0;
    try {
        shown.InitFromSquares(false);
        if (shown.blackKingChecker == NO_SQUARE) {
            host.SetStatusText(GetLanguageText(kTextReading));
            host.RequestRepaint();
            TGlobalRegister* pRegister = FindRegisterOfShownPosition(shown, nWhite + nBlack - 2);
            if (pRegister != nullptr) {
                shown.selectionFlags |= kSelectionPrecalcCovered;
                CGlobalRegisterHandle handle(pRegister);
                if (HasNoCastlingOrEnPassantRights(shown)) {
                    const std::uint16_t v = pRegister->IsMateByIndex(shown);
                    if (v != kNoPrecalcData) {
                        nResult = v;
                        bHasResult = true;
                    }
                }
            } else {
                shown.selectionFlags &= static_cast<std::uint16_t>(~kSelectionPrecalcCovered);
            }
            host.RequestRepaint();
        }
    } catch (...) {
        bHasResult = false;
    }
    std::wstring text = std::to_wstring(nWhite) + L"+" + std::to_wstring(nBlack);
    if (bHasResult) {
        text += L"  DB: ";
        text += nResult == 0 ? std::wstring(GetLanguageText(kTextNoMate)) : L"#" + std::to_wstring(nResult / 2 + 1);
    }
    host.SetStatusText(text);
}

std::wstring FormatGlobalRegisterStatus()
{
    std::wstring text = GetLanguageText(kTextStatusSize);
    text += std::to_wstring(GetGlobalRegisterMemoryInUse() / 1048576) + L" MB";
    const std::size_t nPending = GetPendingGlobalRegisterLoads();
    if (nPending != 0) {
        text += GetLanguageText(kTextStatusLoading) + std::to_wstring(nPending) + GetLanguageText(kTextStatusPending);
    }
    std::map<std::string, TGlobalRegisterCache::TRegisterInfo> statistics;
    if (TGlobalRegisterCache* pCache = GetGlobalRegisterCache()) {
        pCache->GetStatistics(statistics);
    }
    if (statistics.empty()) {
        return text;
    }
    text += GetLanguageText(kTextStatusDetails);
    const std::uint64_t nNow = platform::GetTickCount64();
    std::wstring missing;
    for (const auto& [sName, info] : statistics) {
        if (info.m_nMemory < 0) {
            missing += platform::Utf8ToWide(sName) + L" ";
            continue;
        }
        text += platform::Utf8ToWide(sName) + L" " + std::to_wstring(static_cast<std::uint64_t>(info.m_nMemory) / 1048576) +
                L" MB";
        if (info.m_nUsers != 0) {
            text += L" AllocCount=" + std::to_wstring(info.m_nUsers);
        } else {
            const std::uint64_t nAge = nNow >= info.m_nLastUse ? nNow - info.m_nLastUse : 0;
            text += GetLanguageText(kTextStatusLastAccess) + std::to_wstring((nAge + 500) / 1000) +
                    GetLanguageText(kTextStatusSecondsAgo);
        }
        text += L"\n";
    }
    if (!missing.empty()) {
        text += missing + L"-" + GetLanguageText(kTextStatusUnavailable);
    }
    return text;
}

void ShowGlobalRegisterStatus()
{
    platform::GetUiHost().ShowMessage(FormatGlobalRegisterStatus(), GetLanguageText(kCaptionInformation),
                                      platform::UiIcon::Information);
}

void ShowPositionInformation(const TChessboard& shown)
{
    if (!shown.IsWhiteToMove()) {
        ShowInformation(kTextBlackToMove);
        return;
    }
    CGlobalRegisterHandle handle(GetGlobalRegisterForPosition(nullptr, shown));
    if (!handle) {
        ShowInformation(kTextNoTypeInfo);
        return;
    }
    const std::uint64_t nIndex = handle.Get()->GetIndexOfPosition(shown);
    const std::uint16_t nValue = handle.Get()->GetResultByIndex(nIndex);
    std::wstring text;
    if (nValue == kNoPrecalcData) {
        text = GetLanguageText(kTextNoData);
    } else if (nValue == 0) {
        text = GetLanguageText(kTextNoMate);
    } else {
        text = L"#" + std::to_wstring(nValue / 2 + 1);
    }
    text += L" (" + std::wstring(GetLanguageText(kTextIndexOfPosition)) + L": " + std::to_wstring(nIndex) + L")";
    platform::GetUiHost().SetStatusText(text);
}

bool StepPositionOfType(TChessboard& shown, int nStep)
{
    if (!shown.IsWhiteToMove()) {
        ShowInformation(kTextBlackToMoveShort);
        return false;
    }
    CGlobalRegisterHandle handle(GetGlobalRegisterForPosition(nullptr, shown));
    if (!handle) {
        ShowInformation(kTextNoTypeInfoShort);
        return false;
    }
    const TGlobalRegister& reg = *handle.Get();
    const std::uint64_t nCount = reg.GetPositionCount();
    std::uint64_t nIndex = reg.GetIndexOfPosition(shown);
    bool bFound = false;
    // Each attempt writes its squares into a copy; the shown position takes the squares of
    // the last attempt, as the walk leaves them.
    TChessboard attempt = shown;
    bool bTried = false;
    while (nIndex < nCount) {
        if (nStep < 0 && nIndex == 0) {
            break;
        }
        nIndex = nStep > 0 ? nIndex + 1 : nIndex - 1;
        if (nIndex >= nCount) {
            break;
        }
        std::fill(std::begin(attempt.squares), std::end(attempt.squares), std::uint8_t{0});
        bTried = true;
        if (reg.SetPositionFromIndex(nIndex, attempt)) {
            bFound = true;
            break;
        }
    }
    if (bTried) {
        std::copy(std::begin(attempt.squares), std::end(attempt.squares), std::begin(shown.squares));
        shown.whiteKingFile = attempt.whiteKingFile;
        shown.whiteKingRank = attempt.whiteKingRank;
        shown.blackKingFile = attempt.blackKingFile;
        shown.blackKingRank = attempt.blackKingRank;
    }
    if (bFound) {
        shown.InitFromSquaresNoThrow(false);
    }
    platform::GetUiHost().RequestRepaint();
    return bFound;
}

void PastePositionOfTypeByIndex(TChessboard& shown, std::wstring_view text)
{
    std::size_t nBegin = 0, nEnd = text.size();
    while (nBegin < nEnd && std::iswspace(text[nBegin])) {
        ++nBegin;
    }
    while (nEnd > nBegin && std::iswspace(text[nEnd - 1])) {
        --nEnd;
    }
    const std::wstring_view digits = text.substr(nBegin, nEnd - nBegin);
    if (digits.empty()) {
        ShowInformation(kTextExpectedInteger);
        return;
    }
    std::uint64_t nIndex = 0;
    for (const wchar_t c : digits) {
        if (c < L'0' || c > L'9') {
            ShowInformation(kTextExpectedInteger);
            return;
        }
        const std::uint64_t d = static_cast<std::uint64_t>(c - L'0');
        if (nIndex > (~std::uint64_t{0} - d) / 10) {
            ShowInformation(kTextNumberTooLarge);
            return;
        }
        nIndex = nIndex * 10 + d;
    }
    CGlobalRegisterHandle handle(GetGlobalRegisterForPosition(nullptr, shown));
    if (!handle) {
        ShowInformation(kTextNoTypeInfo);
        return;
    }
    std::fill(std::begin(shown.squares), std::end(shown.squares), std::uint8_t{0});
    if (handle.Get()->SetPositionFromIndex(nIndex, shown)) {
        shown.InitFromSquaresNoThrow(false);
    }
    platform::GetUiHost().RequestRepaint();
}

namespace {

int ShowBrowsedIndex(TChessboard& shown, TGlobalRegister& reg, std::uint64_t nIndex)
{
    std::fill(std::begin(shown.squares), std::end(shown.squares), std::uint8_t{0});
    reg.SetPositionFromIndex(nIndex, shown);
    const std::uint16_t v = reg.GetResultByIndex(nIndex);
    return v == kNoPrecalcData ? 1 : v == 0 ? 0 : v / 2 + 1;
}

void FillBrowsingSet(TMaxMateBrowsing& state)
{
    if (state.m_setIndexes.empty()) {
        state.m_pRegister->FindMaxMateIndexes(state.m_setIndexes, 2048, true);
        state.m_itCursor = state.m_setIndexes.begin();
    }
}

}  // namespace

int BrowseNextMaxMatePosition(TChessboard& shown)
{
    TMaxMateBrowsing& state = GetMaxMateBrowsing();
    FillBrowsingSet(state);
    if (state.m_itCursor == state.m_setIndexes.end()) {
        return 0;
    }
    const int m = ShowBrowsedIndex(shown, *state.m_pRegister, *state.m_itCursor);
    ++state.m_itCursor;
    return m;
}

int BrowsePreviousMaxMatePosition(TChessboard& shown)
{
    TMaxMateBrowsing& state = GetMaxMateBrowsing();
    FillBrowsingSet(state);
    if (state.m_itCursor == state.m_setIndexes.begin()) {
        return -1;
    }
    // Back past the position shown last; there is none before the first one.
    auto it = std::prev(state.m_itCursor);
    if (it == state.m_setIndexes.begin()) {
        return -1;
    }
    --it;
    const int m = ShowBrowsedIndex(shown, *state.m_pRegister, *it);
    state.m_itCursor = std::next(it);
    return m;
}

void ShowMaxMatePositionOfType(TChessboard& shown, bool bForward)
{
    // Minimal form: the command works on a position without a parent (the starting position
    // of its problem); taking back moves to reach it and clearing the editing snapshots
    // belong to the main window.
    if (shown.parent != nullptr) {
        ShowInformation(kTextOnlyAtStart);
        return;
    }
    CGlobalRegisterHandle handle(GetGlobalRegisterForPosition(nullptr, shown));
    if (!handle) {
        ShowInformation(kTextNoTypeInfo);
        return;
    }
    TMaxMateBrowsing& state = GetMaxMateBrowsing();
    bool bRestart = state.m_pRegister != handle.Get();
    if (!bRestart && !state.m_setIndexes.empty()) {
        if (bForward && state.m_itCursor == state.m_setIndexes.end()) {
            if (platform::GetUiHost().AskQuestion(GetLanguageText(kTextRestartBrowsing), GetLanguageText(kCaptionQuestion),
                                                  platform::UiButtons::YesNo,
                                                  platform::UiAnswer::No) != platform::UiAnswer::Yes) {
                return;
            }
            bRestart = true;
        } else if (!bForward && state.m_itCursor == state.m_setIndexes.begin()) {
            return;
        }
    }
    if (!bForward && (bRestart || state.m_setIndexes.empty())) {
        return;
    }
    if (bRestart) {
        state.m_setIndexes.clear();
        state.m_pRegister = handle.Get();
        state.m_itCursor = state.m_setIndexes.begin();
        state.m_nOrdinal = 0;
    }
    int m = 0;
    if (bForward) {
        m = BrowseNextMaxMatePosition(shown);
        ++state.m_nOrdinal;
    } else {
        m = BrowsePreviousMaxMatePosition(shown);
        if (m < 0) {
            return;
        }
        --state.m_nOrdinal;
    }
    shown.InitFromSquaresNoThrow(false);
    wchar_t buffer[96];
    std::swprintf(buffer, 96, L"#%d (%lld/%zu)", m, static_cast<long long>(state.m_nOrdinal), state.m_setIndexes.size());
    platform::GetUiHost().SetStatusText(buffer);
    platform::GetUiHost().RequestRepaint();
}
