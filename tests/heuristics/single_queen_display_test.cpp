// The single-queen-mate marking of the board display.
#include <gtest/gtest.h>

#include "heuristics/single_queen_display.h"
#include "heuristics/single_queen_squares.h"
#include "heuristics/heuristic_bits.h"
#include "search/single_queen_pattern.h"
#include "parallel/position_with_context.h"

TEST(SingleQueenDisplay, Routes)
{
    struct Case { const char* fen; uint16_t plies; bool route; };
    const Case cases[] = {
        // A lone black officer: never.
        {"1n2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", 9, false},
        // One white queen: the blocking test decides.
        {"rn2k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 9, true},
        // Two white queens: no.
        {"rn2k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", 9, false},
        // e7-e8 to an empty square out of Black's reach (the bishop keeps the lone-pawn
        // rule out).
        {"rn6/4P3/8/8/8/8/k7/4K2B w - - 0 1", 9, true},
        // The black king on d7 guards e8 and nothing covers it: the step fails.
        {"rn6/3kP3/8/8/8/8/8/4K2B w - - 0 1", 9, false},
        // c8 is blocked and c7xb8 is covered by the a8 rook: with a second pawn on a7
        // (lifted, the rook alone attacks b8) the capture succeeds.
        {"rnb4k/P1P5/8/8/8/8/8/4K2B w - - 0 1", 9, true},
        // Without the a7 pawn it does not.
        {"rnb4k/2P5/8/8/8/8/8/4K2B w - - 0 1", 9, false},
        // The same without the bishop: a king and one pawn go to the blocking test.
        {"rnb4k/2P5/8/8/8/8/8/4K3 w - - 0 1", 9, true},
        // e6-e7 and then e8 out of Black's reach, Black without a check (the b1 bishop shuts
        // the first rank); not with one ply left.
        {"rn5k/8/4P3/8/8/8/8/1B5K w - - 0 1", 9, true},
        {"rn5k/8/4P3/8/8/8/8/1B5K w - - 0 1", 1, false},
        // A black knight on d6 would reach e8 after e6-e7.
        {"rn5k/8/3nP3/8/8/8/8/1B5K w - - 0 1", 9, false},
        // A king and one pawn, Black to move: the blocking test runs.
        {"rn5k/8/8/8/8/8/1P6/4K3 b - - 0 1", 8, true},
        // A king and a rook, Black to move: no.
        {"rn5k/8/8/8/8/8/8/R3K3 b - - 0 1", 8, false},
    };
    for (const Case& c : cases) {
        TPositionWithContext f(c.fen, TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, c.plies});
        const TChessboard before = *f.root;
        EXPECT_EQ(HasSingleQueenRoute(*f.root), c.route) << c.fen;
        EXPECT_EQ(std::memcmp(f.root->squares, before.squares, 64), 0) << c.fen;
        EXPECT_EQ(f.root->whiteQueens, before.whiteQueens) << c.fen;
        EXPECT_EQ(f.root->whitePawns, before.whitePawns) << c.fen;
    }
}

TEST(SingleQueenDisplay, MarkingOfTheShownPosition)
{
    // Black in check: no mark, variant none.
    TPositionWithContext check("rn2k3/8/8/8/8/8/8/4Q1K1 b - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 8});
    EXPECT_FALSE(DetectSingleQueenMateForDisplay(*check.root));
    EXPECT_EQ(check.root->Heur & SH_SINGLEQUEENMATE, 0u);
    EXPECT_EQ(check.root->context->m_SearchData.m_chSingleQueenMateVariant, 255);

    // Not blocked: no mark.
    TPositionWithContext open("rn2k3/8/8/8/8/8/8/Q3K3 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 9});
    EXPECT_FALSE(DetectSingleQueenMateForDisplay(*open.root));
    EXPECT_EQ(open.root->Heur & SH_SINGLEQUEENMATE, 0u);
    EXPECT_EQ(open.root->context->m_SearchData.m_chSingleQueenMateVariant, 255);

    // A position already marked stays marked.
    open.root->Heur |= SH_SINGLEQUEENMATE;
    EXPECT_TRUE(DetectSingleQueenMateForDisplay(*open.root));
}

TEST(SingleQueenDisplay, SquareHelpers)
{
    // White pieces right below black pawns that an unpinned black piece defends.
    TPositionWithContext blocked("4k3/8/8/8/2n5/4p3/4K3/7Q w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 9});
    EXPECT_TRUE(AreWhitePiecesBlockedByDefendedPawns(*blocked.root));
    TPositionWithContext loose("4k3/8/8/8/8/4p3/4K3/7Q w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 9});
    EXPECT_FALSE(AreWhitePiecesBlockedByDefendedPawns(*loose.root));

    // A black knight reaches e6, not d5; pinned against its king it reaches nothing.
    TPositionWithContext reach("4k3/8/8/2n5/1B6/8/8/4K3 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 9});
    EXPECT_TRUE(CanBlackPieceMoveToSquare(*reach.root, 4, 5));
    EXPECT_FALSE(CanBlackPieceMoveToSquare(*reach.root, 3, 4));
    TPositionWithContext pinned("8/8/3k4/2n5/1B6/8/8/4K3 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 9});
    EXPECT_FALSE(CanBlackPieceMoveToSquare(*pinned.root, 4, 5));
    // The king itself does not count.
    EXPECT_FALSE(CanBlackPieceMoveToSquare(*pinned.root, 3, 6));
}
