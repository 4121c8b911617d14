#include "problems/problem_transformations.h"

#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/chessboard.h"
#include "problems/problem_export.h"
#include "problems/chess_problem.h"
#include "core/mirror_board.h"

namespace {

void SetRoot(TChessProblem& problem, const char* szPlacement)
{
    ASSERT_TRUE(problem.m_pRootBoard->SetFromFEN(szPlacement, nullptr, nullptr)) << szPlacement;
}

std::string Placement(const TChessProblem& problem)
{
    return problem.m_pRootBoard->GetFEN(true);
}

}  // namespace

TEST(ProblemTransformations, ShiftMovesPiecesAndDropsThoseThatLeaveTheBoard)
{
    TChessProblem problem;
    SetRoot(problem, "4k3/8/8/8/7R/8/8/K7");
    problem.m_wsDescription = L"D";
    problem.ShiftBoard(1);
    EXPECT_EQ(Placement(problem), "5k2/8/8/8/8/8/8/1K6");  // the rook on h4 is gone
    EXPECT_EQ(problem.m_wsDescription, L"D");
    EXPECT_EQ(problem.m_pRootBoard->whiteKingFile, 1);  // re-derived
    EXPECT_TRUE(problem.m_sSetupError.empty());

    SetRoot(problem, "4k3/8/8/8/3R4/8/8/K7");
    problem.ShiftBoard(-1);
    EXPECT_EQ(Placement(problem), "3k4/8/8/8/2R5/8/8/8");  // the king on a1 is gone
    EXPECT_EQ(problem.m_sSetupError, "Illegal number of kings.");  // refused when solved

    SetRoot(problem, "4k3/8/8/8/3R4/8/8/K7");
    problem.ShiftBoard(8);
    EXPECT_EQ(Placement(problem), "8/8/8/3R4/8/8/K7/8");
    problem.ShiftBoard(-8);
    EXPECT_EQ(Placement(problem), "8/8/8/8/3R4/8/8/K7");

    // Shifts there and back keep what stayed on the board; out-of-range steps do nothing.
    SetRoot(problem, "8/2k5/8/3p4/3P4/8/2K5/8");
    for (int n = -7; n <= 7; ++n) {
        const std::string sBefore = Placement(problem);
        problem.ShiftBoard(static_cast<int8_t>(n));
        problem.ShiftBoard(static_cast<int8_t>(-n));
        if (n >= -2 && n <= 4) {
            EXPECT_EQ(Placement(problem), sBefore) << n;
        }
        SetRoot(problem, "8/2k5/8/3p4/3P4/8/2K5/8");
    }
    problem.ShiftBoard(9);
    problem.ShiftBoard(-9);
    EXPECT_EQ(Placement(problem), "8/2k5/8/3p4/3P4/8/2K5/8");
}

TEST(ProblemTransformations, ShiftingPawnsOntoTheLastRankIsRefusedWhenSolved)
{
    TChessProblem problem;
    SetRoot(problem, "8/P3k3/8/8/8/8/8/4K3");
    problem.ShiftBoard(8);
    EXPECT_EQ(problem.m_sSetupError, "Pawns cannot occupy 1st nor 8th line of the chessboard.");
    problem.ShiftBoard(-8);
    EXPECT_TRUE(problem.m_sSetupError.empty());
}

TEST(ProblemTransformations, RotationTurnsClockwiseAndFourTurnsGiveTheStartBack)
{
    TChessProblem problem;
    SetRoot(problem, "7N/8/8/8/8/8/2k5/K6B");  // a1 king, h1 bishop, h8 knight
    problem.RotateBoard();
    // a1 -> a8, h1 -> a1, h8 -> h1, c2 -> b6
    EXPECT_EQ(Placement(problem), "K7/8/1k6/8/8/8/8/B6N");
    EXPECT_EQ(problem.m_wsDescription, L"Rotated 90\u00B0: ");

    SetRoot(problem, "7N/8/8/8/8/8/2k5/K6B");
    problem.m_wsDescription = L"Schwalbe 1999";
    const std::string sStart = Placement(problem);
    const wchar_t* const expected[] = {L"Rotated 90\u00B0: Schwalbe 1999", L"Rotated 180\u00B0: Schwalbe 1999",
                                       L"Rotated 270\u00B0: Schwalbe 1999", L"Schwalbe 1999"};
    for (const wchar_t* wsExpected : expected) {
        problem.RotateBoard();
        EXPECT_EQ(problem.m_wsDescription, wsExpected);
    }
    EXPECT_EQ(Placement(problem), sStart);

    // An angle that is no multiple of 90 is not continued.
    problem.m_wsDescription = L"Rotated 45\u00B0: x";
    problem.RotateBoard();
    EXPECT_EQ(problem.m_wsDescription, L"Rotated 90\u00B0: Rotated 45\u00B0: x");
    problem.m_wsDescription = L"Rotated text";
    problem.RotateBoard();
    EXPECT_EQ(problem.m_wsDescription, L"Rotated 90\u00B0: Rotated text");

    // An angle at the end of the number range is not continued (adding 90 would overflow).
    const long nLargest = std::numeric_limits<long>::max();
    const std::wstring wsHuge = L"Rotated " + std::to_wstring(nLargest - nLargest % 90) + L"\u00B0: x";
    problem.m_wsDescription = wsHuge;
    problem.RotateBoard();
    EXPECT_EQ(problem.m_wsDescription, L"Rotated 90\u00B0: " + wsHuge);
}

TEST(ProblemTransformations, ColourSwapMirrorsAndTwiceIsTheIdentity)
{
    TChessProblem problem;
    SetRoot(problem, "4k3/8/8/8/8/8/1p3P2/R3K2q");
    uint8_t before[64];
    std::memcpy(before, problem.m_pRootBoard->squares, 64);
    problem.m_wsDescription = L"D";
    problem.SwapColours();
    EXPECT_EQ(Placement(problem), "r3k2Q/1P3p2/8/8/8/8/8/4K3");
    EXPECT_EQ(problem.m_wsDescription, L"B&Wh.swapped: D");
    EXPECT_EQ(problem.m_pRootBoard->whiteKingRank, 0);
    problem.SwapColours();
    EXPECT_EQ(std::memcmp(before, problem.m_pRootBoard->squares, 64), 0);

    // A marked black pawn keeps its mark as a white pawn.
    TChessboard board;
    board.squares[MakeSquare(3, 4)] = MARKED_BLACK_PAWN;
    MirrorBoardSwapColours(board);
    EXPECT_EQ(board.squares[MakeSquare(3, 3)], WHITE_PAWN | PAWN_MARK);
    MirrorBoardSwapColours(board);
    EXPECT_EQ(board.squares[MakeSquare(3, 4)], MARKED_BLACK_PAWN);
}

TEST(ProblemExport, ShownPositionBecomesANewProblem)
{
    TChessProblem problem;
    SetRoot(problem, "8/8/8/8/8/2k5/8/K1Q5");
    const std::wstring ws = FormatShownPositionAsProblemText(problem.m_pRootBoard, 3, 4, L"Schwalbe");
    EXPECT_EQ(ws, L"#3\n{  Description: After 2* move(s): Schwalbe\n  FEN: 8/8/8/8/8/2k5/8/K1Q5 b - - 0 1\n}");
    EXPECT_EQ(FormatShownPositionAsProblemText(nullptr, 3, 4, L"x"), L"");
}

TEST(ProblemExport, DescriptionCountsThePliesPlayed)
{
    TChessProblem problem;
    SetRoot(problem, "8/8/8/8/8/2k5/8/K1Q5");
    problem.m_wsDescription = L"D";
    TChessboard& root = *problem.m_pRootBoard;
    struct Case { uint16_t pliesLeft; const wchar_t* description; const wchar_t* head; };
    const Case cases[] = {
        {5, L"D", L"#3\n"},
        {4, L"After 1* move(s): D", L"#3\n"},
        {3, L"After 1 move(s): D", L"#2\n"},
        {2, L"After 2* move(s): D", L"#2\n"},
    };
    for (const Case& c : cases) {
        root.rootPlies = 5;
        root.pliesLeft = c.pliesLeft;
        const std::wstring ws = FormatProblemText(root, true, 1, true);
        EXPECT_EQ(ws.substr(0, 3), c.head) << c.pliesLeft;
        EXPECT_NE(ws.find(std::wstring(L"{  Description: ") + c.description + L"\n"), std::wstring::npos) << c.pliesLeft;
    }
    // An existing prefix is continued.
    problem.m_wsDescription = L"After 1 move(s): D";
    root.pliesLeft = 4;
    EXPECT_NE(FormatProblemText(root, true, 1, true).find(L"Description: After 2* move(s): D\n"), std::wstring::npos);
    // Long descriptions are cut to 512 characters.
    problem.m_wsDescription = std::wstring(600, L'x');
    root.pliesLeft = 5;
    EXPECT_NE(FormatProblemText(root, true, 1, true).find(L"Description: " + std::wstring(512, L'x') + L"\n"),
              std::wstring::npos);
}
