// The DLFU list: add/remove invariants over random operation sequences, and the edge cases
// of the figure tests and the switch-on.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "core/board_builder.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "search/black_mobility.h"
#include "search/dlfu_list.h"
#include "search/predicate_test_util.h"

namespace {

using predicates_test::After;
using predicates_test::Fen;

TSearchData& Data(TChessboard& b) { return b.context->m_SearchData; }

TEST(DLFUList, AddRemoveInvariantsOverRandomSequences) {
    // Black officers on the first three ranks from the top: 16 candidate figures.
    TPositionWithContext w(Fen("rnbqnbrn/nbrqbrnq/8/8/8/8/8/K6k b"));
    TChessboard& b = *w;
    std::mt19937 rng(99);
    std::vector<uint8_t> model;
    for (int step = 0; step < 4000; ++step) {
        if (rng() % 2) {
            const uint8_t s = uint8_t(48 + rng() % 16);
            const bool listed = std::find(model.begin(), model.end(), s) != model.end();
            const uint8_t index = AddDLFUSquare(b, s);
            if (listed || model.size() == 8) {
                ASSERT_EQ(index, 255);
            } else {
                ASSERT_EQ(index, model.size());
                model.push_back(s);
            }
        } else {
            const uint8_t index = uint8_t(rng() % 10);  // sometimes beyond the count
            RemoveDLFUSquare(b, index);
            if (index < model.size()) model.erase(model.begin() + index);
        }
        ASSERT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
        ASSERT_LE(Data(b).m_nDLFUCount, 8);
        ASSERT_EQ(Data(b).m_nDLFUCount, model.size());
        for (size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(Data(b).m_aDLFUHomeSquares[i], model[i]);
            ASSERT_EQ(Data(b).m_aDLFURootSquares[i], model[i]);
            ASSERT_EQ(b.dlfuSquares[i], model[i]);
            ASSERT_EQ(GetDLFUSquareIndex(b, model[i]), i);
        }
    }
}

TEST(DLFUList, RemovingTheLastEntryOnlyLowersTheCount) {
    TPositionWithContext w(Fen("rnb5/8/8/8/8/8/8/K6k b"));
    TChessboard& b = *w;
    ASSERT_EQ(AddDLFUSquare(b, Sq("a8")), 0);
    ASSERT_EQ(AddDLFUSquare(b, Sq("b8")), 1);
    ASSERT_EQ(AddDLFUSquare(b, Sq("c8")), 2);
    RemoveDLFUSquare(b, 2);
    EXPECT_EQ(Data(b).m_nDLFUCount, 2);
    EXPECT_EQ(b.dlfuSquares[2], Sq("c8"));  // the freed entry keeps its byte
    // GetDLFUSquareIndex searches all eight entries, beyond the count too.
    EXPECT_EQ(GetDLFUSquareIndex(b, Sq("c8")), 2);
    // A square whose stale byte stays beyond the count may be listed again.
    EXPECT_EQ(AddDLFUSquare(b, Sq("c8")), 2);
    RemoveDLFUSquare(b, 0);
    EXPECT_EQ(b.dlfuSquares[0], Sq("b8"));
    EXPECT_EQ(b.dlfuSquares[1], Sq("c8"));
}

TEST(DLFUList, LastMoveAndReachTests) {
    TPositionWithContext w(After("q7/8/1p6/8/8/8/8/K6k b", "b6b5"));
    TChessboard& b = *w;
    EXPECT_FALSE(IsLastMoveToDLFUSquare(b));  // DLFU off
    AddDLFUSquare(b, Sq("a8"));
    EXPECT_FALSE(IsLastMoveToDLFUSquare(b));
    b.dlfuSquares[0] = 255;  // the figure was captured
    b.lastMove.to = 255;
    EXPECT_FALSE(IsLastMoveToDLFUSquare(b));
    b.dlfuSquares[0] = Sq("a8");
    b.lastMove.to = Sq("a8");
    EXPECT_TRUE(IsLastMoveToDLFUSquare(b));
    EXPECT_FALSE(CanDLFUFigureReachSquare(b, Sq("a8")));  // standing on it is no reach
    EXPECT_TRUE(CanDLFUFigureReachSquare(b, Sq("a2")));
    EXPECT_FALSE(CanDLFUFigureReachSquare(b, Sq("b6")));
}

TEST(DLFUList, BlockadeCompletedByLastMove) {
    // The knight completes the queen's box on a8.
    TPositionWithContext boxed(After("q7/pp6/2n5/8/8/8/8/K6k b", "c6b8"));
    AddDLFUSquare(*boxed, Sq("a8"));
    EXPECT_TRUE(IsDLFUBlockadeCompletedByLastMove(*boxed));
    TPositionWithContext open(After("q7/p7/2n5/8/8/8/8/K6k b", "c6b8"));
    AddDLFUSquare(*open, Sq("a8"));
    EXPECT_FALSE(IsDLFUBlockadeCompletedByLastMove(*open));
    // A listed figure that moved: false, the entries up to it rewritten.
    TPositionWithContext moved(After("q7/pp6/2n5/8/8/8/8/K6k b", "c6b8"));
    TChessboard& m = *moved;
    Data(m).m_nDLFUCount = 2;
    Data(m).m_aDLFUHomeSquares[0] = Sq("a8");
    Data(m).m_aDLFUHomeSquares[1] = Sq("c6");
    m.dlfuSquares[0] = 7, m.dlfuSquares[1] = 7;
    m.Heur |= SH_DONTLETFIGUREUNBLOCK;
    EXPECT_FALSE(IsDLFUBlockadeCompletedByLastMove(m));
    EXPECT_EQ(m.dlfuSquares[0], Sq("a8"));
    EXPECT_EQ(m.dlfuSquares[1], Sq("b8"));
    // No trigger: a move away from every figure.
    TPositionWithContext far(After("q7/pp6/8/8/8/2n5/8/K6k b", "c3d5"));
    AddDLFUSquare(*far, Sq("a8"));
    EXPECT_FALSE(IsDLFUBlockadeCompletedByLastMove(*far));
}

TEST(DLFUList, UnblockTowardsWithAndWithoutEff) {
    // The bishop on c1 may step to d2 (just vacated), next to its recorded square; e3 stops it.
    const char* kBlocked = "k7/8/8/8/8/2p1p3/3n4/2b1n2K b";
    const char* kFree = "k7/8/8/8/8/4p3/3n4/2b1n2K b";
    for (int eff = 0; eff < 2; ++eff) {
        TPositionWithContext blocked(After(kBlocked, "d2f3"));
        AddDLFUSquare(*blocked, Sq("c1"));
        Data(*blocked).m_bDLFUEff = uint8_t(eff);
        EXPECT_EQ(CanDLFUFigureUnblockTowards(*blocked, 0, 0), eff == 0) << eff;
        TPositionWithContext free(After(kFree, "d2f3"));
        AddDLFUSquare(*free, Sq("c1"));
        Data(*free).m_bDLFUEff = uint8_t(eff);
        EXPECT_TRUE(CanDLFUFigureUnblockTowards(*free, 0, 0)) << eff;
    }
}

TEST(DLFUList, FigureMovesOnFromSquare) {
    TChessboard b = Fen("8/8/8/8/8/2p5/8/K6k b");
    // Rook arrived on c2 moving along the file: the squares left and right of it.
    EXPECT_TRUE(CanFigureMoveOnFromSquare(b, Sq("c1"), Sq("c2"), BLACK_ROOK, 0, 1));
    TChessboard walled = Fen("8/8/8/8/8/8/1p1p4/K6k b");
    EXPECT_FALSE(CanFigureMoveOnFromSquare(walled, Sq("c1"), Sq("c2"), BLACK_ROOK, 0, 1));
    EXPECT_FALSE(CanFigureMoveOnFromSquare(walled, Sq("c1"), Sq("c2"), BLACK_KNIGHT, 0, 1));
}

TEST(DLFUList, SwitchOnMergesFurtherSquares) {
    TPositionWithContext w(Fen("rnbqkbnr/8/8/8/8/8/8/K7 b"));
    TChessboard& b = *w;
    TSearchData& d = Data(b);
    d.m_nDLFUCount = 2;
    d.m_aDLFUHomeSquares[0] = Sq("a8");
    d.m_aDLFUHomeSquares[1] = Sq("b8");
    d.m_DLFUFurtherSquares.Insert(Sq("b8"));  // already listed: not twice
    d.m_DLFUFurtherSquares.Insert(Sq("c8"));
    SetDLFUOnPosition(b);
    EXPECT_TRUE(b.Heur & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(d.m_nDLFUCount, 3);
    EXPECT_EQ(b.dlfuSquares[2], Sq("c8"));
    EXPECT_EQ(b.dlfuSquares[3], 255);
    EXPECT_EQ(d.m_nDLFUBishopsKnights, 2);
    EXPECT_EQ(d.m_bDLFUAtRoot, 1);
    // Eight figures: nothing merged.
    for (int i = 0; i < 8; ++i) d.m_aDLFUHomeSquares[i] = uint8_t(56 + i);
    d.m_nDLFUCount = 8;
    d.m_DLFUFurtherSquares.Insert(Sq("a1"));
    SetDLFUOnPosition(b);
    EXPECT_EQ(d.m_nDLFUCount, 8);
}

TEST(DLFUList, SwitchOnBelowTheRootTracesRootSquares) {
    // The rook came to d8 by two moves of the line: its root square is a8.
    static TChessboard root = Fen("r7/8/8/8/8/8/8/K6k b");
    static TChessboard mid, low, child;
    corpus::PlayMoveOnCopy(root, predicates_test::MoveFrom("a8a5"), mid);
    corpus::PlayMoveOnCopy(mid, predicates_test::MoveFrom("a1b1"), low);
    corpus::PlayMoveOnCopy(low, predicates_test::MoveFrom("a5d5"), child);
    TPositionWithContext w(child);
    (*w).rootPlies = root.pliesLeft;
    Data(*w).m_DLFUFurtherSquares.Insert(Sq("d5"));
    SetDLFUOnPosition(*w);
    EXPECT_EQ(Data(*w).m_aDLFURootSquares[0], Sq("a8"));
    EXPECT_EQ(Data(*w).m_bDLFUAtRoot, 0);
}

TEST(DLFUList, BlockedCountsAndSettings) {
    TPositionWithContext w(Fen("rn6/pp6/8/8/8/8/8/K6k b"));
    Data(*w).m_aDLFUKindValues[1] = 3;
    EXPECT_EQ(CountBlockedDLFURooks(*w), 3);  // at the root: the stored value
    EXPECT_FALSE(IsForcedMateKindAboveThree(*w));
    (*w).Heur |= SH_FINDFORCEDMATE;
    Data(*w).m_chFFMKind = 4;
    EXPECT_TRUE(IsForcedMateKindAboveThree(*w));
    Data(*w).m_chFFMKind = 3;
    EXPECT_FALSE(IsForcedMateKindAboveThree(*w));
}

TEST(DLFUList, CapturedQueenIsNotCounted) {
    // The listed queen on a8 is taken; the listed rook stays boxed in.
    static TChessboard root = Fen("qr6/pp6/8/8/8/8/8/QK5k w");
    static TChessboard child;
    corpus::PlayMoveOnCopy(root, predicates_test::MoveFrom("a1a8"), child);
    TPositionWithContext w(child);
    TSearchData& d = Data(*w);
    d.m_pRootPos = &root;
    (*w).rootPlies = root.pliesLeft;
    d.m_nDLFUCount = 2;
    d.m_aDLFUHomeSquares[0] = Sq("a8");
    d.m_aDLFUHomeSquares[1] = Sq("b8");
    d.m_aDLFUKindValues[0] = 1;
    d.m_aDLFUKindValues[1] = 1;
    EXPECT_EQ(CountBlockedDLFUQueens(*w), 0);
}

}  // namespace

namespace {

// A context count beyond eight (a corrupted record) is read as eight: no operation reaches
// past the eight entries.
TEST(DLFUList, CountBeyondEightIsBounded) {
    TPositionWithContext w(After("q7/pp6/2n5/8/8/8/8/K6k b", "c6b8"));
    TChessboard& b = *w;
    TSearchData& d = Data(b);
    for (int i = 0; i < 8; ++i) d.m_aDLFUHomeSquares[i] = Sq("a8"), b.dlfuSquares[i] = Sq("a8");
    d.m_nDLFUCount = 200;
    b.Heur |= SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(AddDLFUSquare(b, Sq("b7")), 255);
    RemoveDLFUSquare(b, 100);
    EXPECT_EQ(d.m_nDLFUCount, 200);
    RemoveDLFUSquare(b, 7);
    EXPECT_EQ(d.m_nDLFUCount, 7);
    d.m_nDLFUCount = 200;
    EXPECT_FALSE(IsLastMoveToDLFUSquare(b));
    EXPECT_FALSE(CanDLFUFigureReachSquare(b, Sq("a8")));
    EXPECT_TRUE(IsDLFUBlockadeCompletedByLastMove(b));
    EXPECT_FALSE(CanDLFUFigureUnblockTowards(b, 9, 0));
    SetDLFUOnPosition(b);
    EXPECT_EQ(d.m_nDLFUCount, 8);
}

}  // namespace
