// The quick tests of the root solves on a mate, a stalemate and a short run.
#include <gtest/gtest.h>

#include "core/make_move.h"
#include "search/root_quick_tests.h"
#include "search_test_util.h"

namespace {

// The position after the White move, Black to move.
TChessboard& After(TPositionWithContext& f, uint8_t from, uint8_t to) {
    TChessboard* c = CopyToNextPlySlot(*f.root);
    TMove m{from, to, 0, 0};
    EXPECT_EQ(MakeWhiteMove(*c, m), MOVE_MADE);
    return *c;
}

TEST(RootQuickTests, MateStalemateAndOpenReplies) {
    // Kb6 and Rh1 against Ka8: Rh8 mates; after Rh7 Black's only move Kb8 meets Rh8 mate.
    TPositionWithContext f("k7/8/1K6/8/8/8/8/7R w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(AreAllBlackRepliesMatedByQuickTests(After(f, 7, 63), 0), 1);  // Rh8 mate
    EXPECT_EQ(AreAllBlackRepliesMatedByQuickTests(After(f, 7, 55), 0), 1);  // Rh7: Kb8 Rh8#
    TPositionWithContext s("k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(AreAllBlackRepliesMatedByQuickTests(After(s, 2, 50), 0), 0);  // Qc7 stalemate
    EXPECT_EQ(IsRootMoveProvedByQuickTests(After(s, 2, 50)), 255);
    EXPECT_EQ(IsRootMoveProvedByQuickTests(After(s, 2, 58)), 1);  // Qc8 mate
    // Too short a run for the register: no known move.
    const TMove none = FindWhiteMoveWithKnownMate(*s.root);
    EXPECT_EQ(none.from, 0);
    EXPECT_EQ(none.to, 0);
}

TEST(RootQuickTests, MarkedMoves) {
    const TMove moves[] = {{1, 2, 0x80, 3}, {1, 3, 0x80, 0}, {1, 4, 0, 5}};
    EXPECT_EQ(CountMarkedRootMoves(moves, 3), 1);
}

}  // namespace
