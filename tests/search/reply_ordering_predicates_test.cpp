// Black-reply ordering predicates: the edge cases of their rules.
#include <gtest/gtest.h>

#include "core/attacking_moves.h"
#include "core/board_builder.h"
#include "search/predicate_test_util.h"
#include "search/reply_ordering_predicates.h"

namespace {

using predicates_test::After;
using predicates_test::Fen;
using predicates_test::SameRecord;

TEST(ReplyOrderingPredicates, RateBlackPromotionOnFile) {
    // A pawn on c2 that can neither push nor take: 1.
    TChessboard stuck = Fen("8/8/8/8/8/8/2p5/2n1K2k w");
    EXPECT_EQ(RateBlackPromotionOnFile(stuck, 2, 1), 1);
    // Mode other than 1: 1 without looking at the pawn.
    TChessboard free = Fen("8/8/8/8/8/8/2p5/4K2k w");
    EXPECT_EQ(RateBlackPromotionOnFile(free, 2, 0), 1);
    // A lone white bishop on c1 that Black attacks and no White move can defend: -1.
    TChessboard lost = Fen("7K/8/8/8/8/8/3k4/2B5 w");
    const TChessboard before = lost;
    EXPECT_EQ(RateBlackPromotionOnFile(lost, 2, 0), -1);
    EXPECT_TRUE(SameRecord(lost, before));
    TChessboard defended = Fen("8/8/8/8/8/8/3k4/2B3RK w");
    EXPECT_EQ(RateBlackPromotionOnFile(defended, 2, 0), 1);
}

TEST(ReplyOrderingPredicates, PawnsNearFileAndPromotingPawns) {
    TChessboard b = Fen("8/8/8/8/8/8/k1p5/7K w");
    EXPECT_EQ(HasPawnOrWhiteKingInLowerRanksNearFile(b, 0, 2), 0);  // a and b only; the black king ignored
    EXPECT_EQ(HasPawnOrWhiteKingInLowerRanksNearFile(b, 1, 2), 1);  // c2
    EXPECT_EQ(HasPawnOrWhiteKingInLowerRanksNearFile(b, 1, 1), 0);
    EXPECT_EQ(HasPawnOrWhiteKingInLowerRanksNearFile(b, 6, 1), 1);  // the white king on h1
    TChessboard k = Fen("8/8/8/8/2k5/8/8/7K w");
    CSmallSquareSet list;
    list.Insert(Sq("a3"));
    list.Insert(Sq("a1"));
    list.Insert(Sq("h2"));
    EXPECT_EQ(CountBlackPawnsPromotingNearBlackKing(k, list), 1);  // a3: a2 is two steps from c4
}

TEST(ReplyOrderingPredicates, DecisiveCapture) {
    struct {
        const char* parentFen;
        int expected;
    } cases[] = {
        {"8/8/8/8/8/8/1r6/1R2K1Nk b", 1},  // Black took White's last rook while White keeps a knight
        {"8/8/8/8/8/8/1r6/1N2K1Nk b", 0},  // one of two knights
        {"8/8/8/8/8/8/1r6/1N2K2k b", 1},   // the last knight
    };
    for (const auto& c : cases)
        EXPECT_EQ(DidLastMoveTakeDecisiveWhitePiece(After(c.parentFen, "b2b1")), c.expected) << c.parentFen;
}

TEST(ReplyOrderingPredicates, WhitePawnPromotesSafely) {
    struct {
        const char* fen;
        const char* square;
        int expected;
    } cases[] = {
        {"8/4P3/8/8/8/8/8/K6k w", "e7", 1},
        {"3n4/K3P2r/8/8/8/8/8/7k w", "e7", 0},  // pinned along its rank on the 7th: every route refused
        {"r7/4P3/8/8/8/8/8/K6k w", "e7", 0},    // the promotion square covered by a black rook
        // Two steps from the 6th rank with both squares free; a square on the 5th rank is
        // never looked at.
        {"8/8/4P3/8/8/8/8/K6k w", "e6", 1},
        {"8/8/4P3/8/8/8/8/K6k w", "e5", 0},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        const uint8_t s = Sq(c.square);
        EXPECT_EQ(CanWhitePawnPromoteSafely(b, int8_t(FileOf(s)), int8_t(RankOf(s))), c.expected)
            << c.fen << ' ' << c.square;
    }
    TChessboard any = Fen("8/8/8/8/8/8/8/K6k w");
    EXPECT_EQ(HasWhiteKingUnguardedNeighbour(any), 0);
}

}  // namespace
