// Black piece mobility tests: the edge cases of their rules.
#include <gtest/gtest.h>

#include "core/board_builder.h"
#include "search/black_mobility.h"
#include "search/predicate_test_util.h"

namespace {

using predicates_test::After;
using predicates_test::Fen;

bool Moves(TChessboard& b, const char* square) {
    const uint8_t s = Sq(square);
    return CanBlackPieceOnSquareMove(b, int8_t(FileOf(s)), int8_t(RankOf(s)));
}

TEST(BlackMobility, PieceOnSquareMove) {
    TChessboard b = Fen("3k4/3p4/8/8/8/8/8/3RK3 b");
    EXPECT_FALSE(Moves(b, "e4"));
    EXPECT_FALSE(Moves(b, "d1"));
    EXPECT_TRUE(Moves(b, "d7"));  // the step keeps it on the pinned file
    TChessboard pinned = Fen("5k2/4p3/3P4/8/1B6/8/8/4K3 b");
    EXPECT_TRUE(Moves(pinned, "e7"));  // exd6 stays on the pin diagonal
    TChessboard stuck = Fen("5k2/4p3/4pP2/8/1B6/8/8/4K3 b");
    EXPECT_FALSE(Moves(stuck, "e7"));
    // En passant on the 4th rank.
    TChessboard& ep = After("4k3/8/8/8/3p4/8/4P3/4K3 w", "e2e4");
    EXPECT_TRUE(Moves(ep, "d4"));
    // The same capture exposing the black king along the 4th rank.
    TChessboard& exposed = After("8/8/8/8/k2p3R/8/4P3/4K3 w", "e2e4");
    EXPECT_TRUE(Moves(exposed, "d4"));  // d3 is still open
    TChessboard& onlyEp = After("8/8/8/8/k2p3R/3P4/4P3/4K3 w", "e2e4");
    EXPECT_FALSE(Moves(onlyEp, "d4"));
}

TEST(BlackMobility, KnightBlockedAndNeighbours) {
    TChessboard b = Fen("8/8/8/8/8/1p6/2k5/n5K1 b");
    EXPECT_TRUE(IsBlackKnightBlocked(b, 0, 0, 1));
    EXPECT_FALSE(IsBlackKnightBlocked(b, 0, 0, 0));
    TChessboard bishop = Fen("8/8/8/8/8/8/8/b3K2k b");
    EXPECT_EQ(CountDiagonalNeighboursNotOwn(bishop, Sq("a1")), 1);
    EXPECT_EQ(CountOrthogonalNeighboursNotOwn(bishop, Sq("a1")), 2);
    EXPECT_EQ(CountOrthogonalNeighboursNotOwn(bishop, Sq("d4")), 4);
}

TEST(BlackMobility, DestinationSafety) {
    // d2 is attacked only by the white king: safe.
    TChessboard b = Fen("7k/8/8/8/8/3r4/8/4K3 b");
    EXPECT_TRUE(IsBlackMoveDestinationSafe(b, Sq("d3"), Sq("d2")));
    TChessboard covered = Fen("7k/8/8/8/8/3r4/R7/4K3 b");
    EXPECT_FALSE(IsBlackMoveDestinationSafe(covered, Sq("d3"), Sq("d2")));
    TChessboard defended = Fen("7k/8/8/8/8/3r4/R7/1n2K3 b");
    EXPECT_TRUE(IsBlackMoveDestinationSafe(defended, Sq("d3"), Sq("d2")));
}

TEST(BlackMobility, BishopHemmedIn) {
    CSmallSquareSet record;
    uint8_t out = 0;
    TChessboard boxed = Fen("n1n4k/1b6/p1p5/8/8/8/8/4K3 b");
    EXPECT_TRUE(IsBlackBishopHemmedIn(boxed, 1, 6, &out, record, 1, 0, 0, 0));
    EXPECT_EQ(out, 1);
    TChessboard open = Fen("n6k/1b6/p1p5/8/8/8/8/4K3 b");
    EXPECT_FALSE(IsBlackBishopHemmedIn(open, 1, 6, &out, record, 1, 0, 0, 0));
    // A defended white pawn the bishop cannot win blocks.
    TChessboard pawn = Fen("n1n4k/1b6/p1P5/3P4/8/8/8/4K3 b");
    EXPECT_TRUE(IsBlackBishopHemmedIn(pawn, 1, 6, &out, record, 1, 0, 0, 0));
    EXPECT_FALSE(IsBlackBishopHemmedIn(pawn, 1, 6, &out, record, 1, 1, 0, 0));
}

}  // namespace
