#include "solve/result_texts.h"

#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "search/mate_analysis.h"
#include "core/move_text.h"
#include "core/movegen.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/language.h"
#include "problems/problem_collection.h"
#include "problems/problem_text_utils.h"
#include "problems/shown_board.h"
#include "problems/text_utils.h"
#include "search/legal_filters.h"

namespace {

enum EResultText : int {
    kTextSolutionsSoFar,
    kTextRefutationsSoFar,
    kTextSeconds,
    kTextNoSolutionFound,
    kTextStoppedByUser,
    kTextTimeLimitHit,
    kTextNotFoundAnySolutions,
    kTextNoteHeader,
    kTextNoteRelaxationOff,
    kTextNotePass2Off,
    kTextStoppedOnDual,
    kTextStoppedOn3,
    kTextStoppedOn4,
    kTextMoreThanOne,
    kTextMateSearchResult,
    kTextAnalysisStopped,
    kTextInitialCheck,
    kTextNoSolutionOfProblem,
    kTextThreat,
    kTextLastMoveNoMate,
    kTextDefence,
    kTextDefences,
    kTextThreatAfter,
};

constexpr TLanguageText kResultTexts[] = {
    {L"Znalezione dotąd rozwiązania: ", L"Solutions found so far: ", L"Знайдені досі розв'язки: "},
    {L"Znalezione dotąd obrony: ", L"Refutations found so far: ", L"Знайдені досі спростування: "},
    {L" sek.", L" sec.", L" с"},
    {L"Nie znaleziono rozwiązania", L"No solution found", L"Розв'язку не знайдено"},
    {L"analiza zatrzymana przez użytkownika", L"analysis stopped by user",
     L"аналіз зупинено користувачем"},
    {L"przekroczony limit czasu", L"time limit hit", L"вичерпано ліміт часу"},
    {L"Nie znaleziono żadnych rozwiązań dla #", L"Not found any solutions for #",
     L"Не знайдено жодного розв'язку для #"},
    {L"\n\nUwaga:\n", L"\n\nNote:\n", L"\n\nУвага:\n"},
    {L"\t* był tylko jeden przebieg z heurystykami (rozluźnianie heurystyk zostało wyłączone "
     L"na życzenie użytkownika)\n",
     L"\t* there was only one pass with heuristcs (relaxation of heuristics was switched off by "
     L"user's request)\n",
     L"\t* був лише один прохід з евристиками (послаблення евристик вимкнено на прохання "
     L"користувача)\n"},
    {L"\t* przebieg bez heurystyk został pominięty (na życzenie użytkownika)\n",
     L"\t* pass without heuristics has been skipped (on user's request)\n",
     L"\t* прохід без евристик пропущено (на прохання користувача)\n"},
    {L"Szukanie rozwiązań zostało zatrzymane po wykryciu duala.",
     L"Search for solutions has been stopped after detection of dual.",
     L"Пошук розв'язків зупинено після виявлення дуалі."},
    {L"Szukanie rozwiązań zostało zatrzymane po znalezieniu 3 rozwiązań",
     L"Search for solutions has been stopped after finding 3 solutions",
     L"Пошук розв'язків зупинено після знаходження 3 розв'язків"},
    {L"Szukanie rozwiązań zostało zatrzymane po znalezieniu 4 rozwiązań",
     L"Search for solutions has been stopped after finding 4 solutions",
     L"Пошук розв'язків зупинено після знаходження 4 розв'язків"},
    {L"Znaleziono więcej niż jedno rozwiązanie: ", L"More than one solution found: ",
     L"Знайдено більше одного розв'язку: "},
    {L"Wynik szukania mata", L"Mate search result", L"Результат пошуку мату"},
    {L"Analiza zatrzymana przez użytkownika", L"Analysis stopped by user",
     L"Аналіз зупинено користувачем"},
    {L"Sprawdzanie typu pozycji początkowej...", L"Initial position type check...",
     L"Перевірка типу початкової позиції..."},
    {L"Nie znaleziono rozwiązania problemu ", L"No solution found of the problem ",
     L"Не знайдено розв'язку задачі "},
    {L"groźba: ", L"threat: ", L"загроза: "},
    {L"Ostatni ruch, brak mata. ", L"Last move, no mate. ", L"Останній хід, мату немає. "},
    {L"Obrona: ", L"Defence: ", L"Захист: "},
    {L"Obrony: ", L"Defences: ", L"Захисти: "},
    {L"groźba po ", L"threat after ", L"загроза після "},
};

const wchar_t* ResultText(EResultText id)
{
    return GetLanguageText(kResultTexts[id]);
}

// The status text and its mode, under the status section.
platform::CriticalSection StatusSection;
std::wstring StatusText;
bool StatusTextMode = false;

// The found-so-far tables, under the progress section.
using TReportedMoveKey = std::tuple<uint8_t, uint8_t, uint8_t>;
platform::CriticalSection ProgressSection;
std::map<uint32_t, std::set<TReportedMoveKey>> ReportedMoves;
std::map<uint32_t, std::wstring> FoundSoFarTexts;
std::set<uint32_t> DefenceAnalysisProblems;


// Plays a White move on a copy of the position (linked to it); false when refused.
bool PlayWhiteMoveOnCopy(const TChessboard& position, TMove move, TChessboard& copy)
{
    copy = position;
    copy.parent = const_cast<TChessboard*>(&position);
    const uint8_t result = position.pliesLeft == 1 ? PlayWhiteMoveLean(copy, move) : PlayWhiteMove(copy, move);
    return result != MOVE_REFUSED;
}

// Black, not in check, has at least one legal move (a pass counts during one-colour play).
bool BlackHasLegalMove(TChessboard& position)
{
    if ((position.playFlags & PLAY_ONE_COLOR_MASK) != 0)
        return true;
    TMove moves[256];
    for (uint8_t square = 0; square < 64; ++square) {
        if ((position.squares[square] & COLOR_BLACK) == 0)
            continue;
        const uint8_t n = GenerateBlackPieceMoves(position, square, moves);
        if (n != 0 && FilterLegalBlackMoves(position, moves, n) != 0)
            return true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Status text

void SetStatusText(const std::wstring& wsText)
{
    {
        platform::CCriticalSectionScope lock(StatusSection);
        StatusTextMode = true;
        StatusText = wsText;
    }
    platform::GetUiHost().SetStatusText(wsText);
}

std::wstring GetStatusText()
{
    platform::CCriticalSectionScope lock(StatusSection);
    return StatusText;
}

bool IsStatusTextMode()
{
    platform::CCriticalSectionScope lock(StatusSection);
    return StatusTextMode;
}

// ---------------------------------------------------------------------------------------
// Found so far

void AddFoundSolutionMove(TMove move, const char* szMoveText, uint32_t nProblemId)
{
    platform::CCriticalSectionScope lock(ProgressSection);
    if (szMoveText == nullptr) {
        FoundSoFarTexts[nProblemId].clear();
        ReportedMoves[nProblemId].clear();
        return;
    }
    const TReportedMoveKey key{move.from, move.to, uint8_t(move.kind & MOVE_KIND_MASK)};
    if (!ReportedMoves[nProblemId].insert(key).second)
        return;
    std::wstring& wsText = FoundSoFarTexts[nProblemId];
    if (!wsText.empty())
        wsText += L", ";
    else
        wsText = ResultText(DefenceAnalysisProblems.count(nProblemId) != 0 ? kTextRefutationsSoFar
                                                                            : kTextSolutionsSoFar);
    wsText += platform::Utf8ToWide(szMoveText);
}

std::wstring GetFoundSoFarText(uint32_t nProblemId)
{
    platform::CCriticalSectionScope lock(ProgressSection);
    auto it = FoundSoFarTexts.find(nProblemId);
    return it == FoundSoFarTexts.end() ? std::wstring() : it->second;
}

void SetDefenceAnalysisRunning(uint32_t nProblemId, bool bRunning)
{
    platform::CCriticalSectionScope lock(ProgressSection);
    if (bRunning)
        DefenceAnalysisProblems.insert(nProblemId);
    else
        DefenceAnalysisProblems.erase(nProblemId);
}

// ---------------------------------------------------------------------------------------
// Move texts

std::string GetMoveTextOnPosition(const TChessboard* pPosition, TMove move, bool bPawnFileChangeCaptures)
{
    char buffer[16] = {};
    uint8_t chPiece = 0;
    bool bCapture = false;
    if (pPosition != nullptr && move.from < 64 && move.to < 64) {
        chPiece = pPosition->squares[move.from];
        bCapture = pPosition->squares[move.to] != 0;
        if (bPawnFileChangeCaptures && chPiece == WHITE_PAWN && FileOf(move.from) != FileOf(move.to))
            bCapture = true;
    }
    MoveToText(move, buffer, chPiece, bCapture);
    return buffer;
}

uint8_t IsMatingWhiteMove(const TChessboard& position, TMove move)
{
    TChessboard copy;
    if (!PlayWhiteMoveOnCopy(position, move, copy))
        return 0;
    if (copy.blackKingChecker == NO_SQUARE)
        return 0;
    return IsCheckmate(copy, true);
}

std::string GetWhiteMoveMark(const TChessboard& position, TMove move)
{
    TChessboard copy;
    if (!PlayWhiteMoveOnCopy(position, move, copy))
        return {};
    if (copy.blackKingChecker == NO_SQUARE)
        return BlackHasLegalMove(copy) ? std::string() : std::string("=");
    if (!CanBlackEscapeCheck(copy))
        return "x";
    return copy.blackKingChecker == MANY_CHECKERS ? "++" : "+";
}

std::wstring FormatMoveListText(const TChessboard& position, const std::vector<TMove>& moves,
                                const std::vector<uint8_t>* pQualities)
{
    std::wstring wsText;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i != 0)
            wsText += L", ";
        std::string sMove = GetMoveTextOnPosition(&position, moves[i], false);
        sMove += GetWhiteMoveMark(position, moves[i]);
        wsText += platform::Utf8ToWide(sMove);
        if (pQualities != nullptr) {
            const uint8_t chQuality = pQualities->at(i);
            if (chQuality != 0)
                wsText += GetMateQualityText(chQuality);
        }
    }
    return wsText;
}

std::wstring FormatMoveListText(const std::vector<TMove>& moves, const std::vector<uint8_t>* pQualities)
{
    const TChessboard* pShown = ShownBoard.load();
    if (pShown == nullptr)
        pShown = CurrentProblem != nullptr ? CurrentProblem->GetShownBoard() : nullptr;
    if (pShown == nullptr)
        return {};
    return FormatMoveListText(*pShown, moves, pQualities);
}

std::wstring FormatSolvingSeconds(uint64_t nElapsedMs)
{
    const uint64_t nSeconds = nElapsedMs / 1000;
    int nDigits = 0;
    if (nElapsedMs < 1000)
        nDigits = 3;
    else if (nElapsedMs < 60000)
        nDigits = 2;
    else if (nElapsedMs < 600000)
        nDigits = 1;
    std::wstring wsText = std::to_wstring(nSeconds);
    if (nDigits == 0)
        return wsText;
    uint64_t nDivisor = 1;
    for (int i = nDigits; i < 3; ++i)
        nDivisor *= 10;
    const uint64_t nFraction = (nElapsedMs % 1000) / nDivisor;
    if (nFraction == 0)
        return wsText;
    std::wstring wsFraction = std::to_wstring(nFraction);
    wsFraction.insert(0, size_t(nDigits) - wsFraction.size(), L'0');
    return wsText + L"." + wsFraction;
}

std::wstring FormatSolvingTimeSuffix(uint64_t nElapsedMs)
{
    return L" (" + FormatSolvingSeconds(nElapsedMs) + ResultText(kTextSeconds) + L")";
}

std::wstring FormatSolveResultText(const TChessboard& root, const TSolveResultText& result)
{
    std::wstring wsText = result.m_vKeys.empty()
                              ? std::wstring(ResultText(kTextNoSolutionFound))
                              : FormatMoveListText(root, result.m_vKeys,
                                                   result.m_vQualities.empty() ? nullptr : &result.m_vQualities);
    wsText += L" (" + FormatSolvingSeconds(result.m_nElapsedMs) + ResultText(kTextSeconds);
    // A stopped run proves nothing about the moves it did not finish: say so.
    if (result.m_bTimeLimitHit)
        wsText += std::wstring(L"; ") + ResultText(kTextTimeLimitHit);
    else if (result.m_bStopped)
        wsText += std::wstring(L"; ") + ResultText(kTextStoppedByUser);
    return wsText + L")" + result.m_wsThreatText;
}

std::wstring GetDefencesText(TChessboard& position)
{
    if (position.pliesLeft != 0)
        return std::wstring();
    std::wstring text = ResultText(kTextLastMoveNoMate);
    if (position.blackKingChecker == NO_SQUARE)
        return text;
    TMove moves[256];
    uint8_t n = GenerateBlackCheckEvasions(position, moves);
    n = FilterLegalBlackMoves(position, moves, n);
    text += ResultText(n == 1 ? kTextDefence : kTextDefences);
    for (uint8_t i = 0; i < n; ++i) {
        const TMove m = moves[i];
        const uint8_t piece = position.squares[m.from];
        const bool capture =
            position.squares[m.to] != 0 || (IsBlackPawnCode(piece) && FileOf(m.from) != FileOf(m.to));
        char buffer[8];
        MoveToText(m, buffer, piece, capture);
        if (i)
            text += L", ";
        text += NarrowToWide(buffer);
    }
    return text;
}

std::wstring FormatKeyThreatText(TChessboard& root, TMove key)
{
    TThreatMap threats;
    if (AnalyseMoveThreat(root, key, threats) == 0)
        return {};
    std::wstring wsText;
    for (const auto& [nPlies, moves] : threats) {
        if (moves.empty())
            continue;
        for (size_t i = 0; i < moves.size(); ++i) {
            if (wsText.empty())
                wsText = std::wstring(L"; ") + ResultText(kTextThreat);
            else
                wsText += L", ";
            wsText += platform::Utf8ToWide(moves[i].text);
        }
        wsText += L" (#" + std::to_wstring(nPlies / 2 + 1) + L")";
    }
    return wsText;
}

std::wstring FormatKeysThreatText(TChessboard& root, const std::vector<TMove>& keys)
{
    if (keys.size() == 1)
        return FormatKeyThreatText(root, keys[0]);
    // Each key names its own threat, so that none is taken for another key's.
    const std::wstring wsPrefix = std::wstring(L"; ") + ResultText(kTextThreat);
    std::wstring wsText;
    for (const TMove& key : keys) {
        const std::wstring wsThreat = FormatKeyThreatText(root, key);
        if (wsThreat.empty())
            continue;
        wsText += std::wstring(L"; ") + ResultText(kTextThreatAfter) +
                  platform::Utf8ToWide(GetMoveTextOnPosition(&root, key, true)) + L": " +
                  wsThreat.substr(wsPrefix.size());
    }
    return wsText;
}

std::wstring GetNoSolutionBoxText(uint16_t nRootPlies, bool bRelaxationOff, bool bPass2Off)
{
    std::wstring wsText = ResultText(kTextNotFoundAnySolutions) + std::to_wstring(nRootPlies / 2 + 1);
    if (bRelaxationOff)
        wsText += std::wstring(ResultText(kTextNoteHeader)) + ResultText(kTextNoteRelaxationOff);
    if (bPass2Off) {
        if (!bRelaxationOff)
            wsText += ResultText(kTextNoteHeader);
        wsText += ResultText(kTextNotePass2Off);
    }
    return wsText;
}

std::wstring GetSeveralSolutionsBoxText(uint32_t nOptions, size_t nKeys)
{
    if (nOptions & OPTION_STOPONDUAL)
        return ResultText(kTextStoppedOnDual);
    if (nOptions & OPTION_STOPON3SOL)
        return ResultText(kTextStoppedOn3);
    if (nOptions & OPTION_STOPON4SOL)
        return ResultText(kTextStoppedOn4);
    return ResultText(kTextMoreThanOne) + std::to_wstring(nKeys);
}

std::wstring GetMateSearchResultCaption() { return ResultText(kTextMateSearchResult); }
std::wstring GetAnalysisStoppedText() { return ResultText(kTextAnalysisStopped); }
std::wstring GetInitialPositionCheckText() { return ResultText(kTextInitialCheck); }

// ---------------------------------------------------------------------------------------
// Boxes of threads whose problem is no longer shown

std::wstring FormatSolveCompletedCaption(uint32_t nProblemId)
{
    return L"Thread solving problem " + std::to_wstring(nProblemId) + L" has completed successfully.";
}

std::wstring FormatSolveCompletedText(const TChessProblem& problem, const std::vector<TMove>& keys,
                                      const TChessboard& keyPosition)
{
    if (keys.empty())
        return ResultText(kTextNoSolutionOfProblem) + std::to_wstring(problem.GetId()) + L". " +
               problem.GetDescription();
    std::wstring wsText = std::to_wstring(keys.size()) + L" solution(s) found of the problem " +
                          std::to_wstring(problem.GetId()) + L". " + problem.GetDescription() + L": ";
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i != 0)
            wsText += L", ";
        wsText += platform::Utf8ToWide(GetMoveTextOnPosition(&keyPosition, keys[i], false));
    }
    return wsText;
}

void ShowSolveCompletedMessage(TChessProblem& problem, const std::vector<TMove>& keys,
                               const TChessboard* pAfterKey)
{
    const TChessboard* pBefore = problem.GetRootBoard();
    if (pAfterKey != nullptr && pAfterKey->parent != nullptr)
        pBefore = pAfterKey->parent;
    if (pBefore == nullptr)
        return;
    platform::GetUiHost().ShowMessage(FormatSolveCompletedText(problem, keys, *pBefore),
                                      FormatSolveCompletedCaption(problem.GetId()),
                                      platform::UiIcon::Information);
}

void ShowSolveErrorMessage(TChessProblem& problem, const std::wstring& wsError)
{
    const std::wstring wsNumber = std::to_wstring(problem.GetId());
    const std::wstring wsText = L"Thread solving problem " + wsNumber + L". \"" + problem.GetDescription() +
                                L"\" completed with error:\n\n" + wsError;
    platform::GetUiHost().ShowMessage(wsText, L"Thread solving problem " + wsNumber + L" completed with error.",
                                      platform::UiIcon::Warning);
}

void ShowSolveErrorMessage(TChessProblem& problem, const std::string& sError)
{
    ShowSolveErrorMessage(problem, platform::Utf8ToWide(sError));
}
