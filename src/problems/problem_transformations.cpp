#include "problems/problem_transformations.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <cwchar>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "problems/problem_export.h"
#include "problems/chess_problem.h"
#include "core/mirror_board.h"

namespace {

// Re-derives the root after a transformation. An illegal result is kept (the user may be
// building a position) and noted, so that solving it reports the fault instead of
// searching; the solved-problems register follows the new position.
void AfterRootChange(TChessProblem& problem)
{
    TChessboard& root = *problem.m_pRootBoard;
    problem.m_sSetupError.clear();
    try {
        root.InitFromSquares(true);
    } catch (const ChessException& e) {
        problem.m_sSetupError = e.GetText();
    } catch (...) {
        problem.m_sSetupError = "Invalid chessboard definition";
    }
    if (problem.m_sSetupError.empty() && !root.InitFromSquaresNoThrow(true))
        problem.m_sSetupError = "Invalid chessboard definition";
    problem.m_SolvedProblemsRegister.SetProblemPosition(root, nullptr);
}

}  // namespace

void TChessProblem::ShiftBoard(int8_t n)
{
    if (m_pRootBoard == nullptr || n < -8 || n > 8 || n == 0)
        return;
    uint8_t squares[64] = {};
    const int nFiles = (n == 8 || n == -8) ? 0 : n;
    const int nRanks = n == 8 ? 1 : n == -8 ? -1 : 0;
    for (int square = 0; square < 64; ++square) {
        const int file = FileOf(static_cast<uint8_t>(square)) + nFiles;
        const int rank = RankOf(static_cast<uint8_t>(square)) + nRanks;
        if (IsOnBoard(file, rank))
            squares[MakeSquare(file, rank)] = m_pRootBoard->squares[square];
    }
    std::memcpy(m_pRootBoard->squares, squares, 64);
    AfterRootChange(*this);
}

void TChessProblem::RotateBoard()
{
    if (m_pRootBoard == nullptr)
        return;
    uint8_t squares[64];
    for (int square = 0; square < 64; ++square) {
        const int file = FileOf(static_cast<uint8_t>(square)), rank = RankOf(static_cast<uint8_t>(square));
        squares[MakeSquare(rank, 7 - file)] = m_pRootBoard->squares[square];
    }
    std::memcpy(m_pRootBoard->squares, squares, 64);
    AfterRootChange(*this);

    // The description counts the quarter turns: "Rotated 90°: ", "Rotated 180°: ", ...;
    // the fourth turn gives the original description back.
    std::wstring& ws = m_wsDescription;
    const std::wstring wsRotated = L"Rotated ";
    const bool bRotated = ws.compare(0, wsRotated.size(), wsRotated) == 0;
    long nAngle = -1;
    if (bRotated) {
        const size_t nSign = ws.find(L'\u00B0', wsRotated.size());
        if (nSign != std::wstring::npos) {
            const std::wstring wsNumber = ws.substr(wsRotated.size(), nSign - wsRotated.size());
            wchar_t* pEnd = nullptr;
            errno = 0;
            const long n = std::wcstol(wsNumber.c_str(), &pEnd, 10);
            // An angle too large to count on (the description comes from the file) is
            // taken as no rotation note.
            if (pEnd != wsNumber.c_str() && errno == 0 && n <= std::numeric_limits<long>::max() - 90)
                nAngle = n;
        }
    }
    if (!bRotated || nAngle == -1 || nAngle % 90 != 0) {
        ws = L"Rotated 90\u00B0: " + ws;
        return;
    }
    const size_t nColon = ws.find(L": ");
    if (nColon == std::wstring::npos)
        return;
    const std::wstring wsRest = ws.substr(nColon + 2);
    ws = nAngle == 270 ? wsRest : L"Rotated " + std::to_wstring(nAngle + 90) + L"\u00B0: " + wsRest;
}

void TChessProblem::SwapColours()
{
    if (m_pRootBoard == nullptr)
        return;
    MirrorBoardSwapColours(*m_pRootBoard);
    AfterRootChange(*this);
    m_wsDescription = L"B&Wh.swapped: " + m_wsDescription;
}

std::wstring FormatShownPositionAsProblemText(const TChessboard* pShown, uint16_t nPliesPlayed,
                                              uint16_t nPliesRemaining, const std::wstring& wsDescription)
{
    if (pShown == nullptr)
        return {};
    try {
        TChessProblem problem;
        problem.m_wsDescription = L"After " + std::to_wstring((nPliesPlayed + 1) / 2) +
                                  ((nPliesRemaining & 1) == 0 ? L"*" : L"") + L" move(s): " + wsDescription;
        problem.m_nPlies = problem.m_nMaxPlies = static_cast<uint16_t>(nPliesRemaining | 1);
        TChessboard& root = *problem.m_pRootBoard;
        root.pliesLeft = root.rootPlies = nPliesRemaining;
        std::memcpy(root.squares, pShown->squares, 64);
        root.InitFromSquaresNoThrow(true);
        return FormatProblemText(root, true, TVariant::NAME_ENGLISH_MAIN, true);
    } catch (...) {
        return {};
    }
}
