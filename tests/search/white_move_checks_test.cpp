// White move check and pin tests against the corpus, and the line and king-zone tests.
#include <gtest/gtest.h>

#include "core/board_builder.h"
#include "core/position_corpus.h"
#include "search/king_line_tests.h"
#include "search/predicate_test_util.h"
#include "search/white_move_checks.h"

namespace {

using predicates_test::After;
using predicates_test::Fen;
using predicates_test::MoveFrom;
using predicates_test::SameRecord;

TEST(WhiteMoveChecks, GiveCheckEqualsThePlayedMove) {
    static corpus::TPositionCorpus c(8, 30, 2000, 31337);
    int checks = 0;
    for (TChessboard* p : c.m_vPositions) {
        TChessboard& b = *p;
        if (!corpus::IsWhiteToMove(b)) continue;
        const TChessboard before = b;
        for (TMove m : corpus::LegalMoves(b, true)) {
            TChessboard child;
            corpus::PlayMoveOnCopy(b, m, child);
            const bool expected = child.blackKingChecker != NO_SQUARE;
            ASSERT_EQ(DoesWhiteMoveGiveCheck(b, m) != 0, expected) << corpus::PeerFen(b) << " " << corpus::UciText(m);
            checks += expected;
        }
        ASSERT_TRUE(SameRecord(b, before));
    }
    EXPECT_GT(checks, 300);
}

TEST(WhiteMoveChecks, EdgeCases) {
    TChessboard castle = Fen("8/8/8/5k2/8/8/8/4K2R w");
    EXPECT_EQ(DoesWhiteMoveGiveCheck(castle, MoveFrom("e1g1")), 1);
    TChessboard castleOff = Fen("8/8/8/6k1/8/8/8/4K2R w");
    EXPECT_EQ(DoesWhiteMoveGiveCheck(castleOff, MoveFrom("e1g1")), 0);
    // A pawn moving along the file between the black king and a white rook: no discovery;
    // taking off the file: discovery.
    TChessboard file = Fen("4k3/8/3n4/4P3/8/8/8/K3R3 w");
    EXPECT_EQ(DoesWhiteMoveGiveCheck(file, MoveFrom("e5e6")), 0);
    EXPECT_EQ(DoesWhiteMoveGiveCheck(file, MoveFrom("e5d6")), 1);
    // En passant e5xd6 opens the 5th rank towards a queen on h5.
    TChessboard& ep = After("8/3p4/8/1k2P2Q/8/8/8/K7 b", "d7d5");
    EXPECT_EQ(DoesWhiteEnPassantGiveCheck(ep, MoveFrom("e5d6")), 1);
    EXPECT_EQ(DoesWhiteMoveGiveCheck(ep, MoveFrom("e5d6")), 1);
}

TEST(WhiteMoveChecks, PinsAndKingDiscoveries) {
    // Bb5 pins the knight on c6 against the king on e8: Nc6-e5 becomes impossible.
    TChessboard pin = Fen("4k3/8/2n5/8/8/8/8/K2B4 w");
    EXPECT_EQ(DoesWhiteMovePinBlackPiece(pin, MoveFrom("d1b3"), Sq("c6"), Sq("e5")), 0);
    TChessboard pin2 = Fen("4k3/8/2n5/8/8/8/8/K4B2 w");
    EXPECT_EQ(DoesWhiteMovePinBlackPiece(pin2, MoveFrom("f1b5"), Sq("c6"), Sq("e5")), 1);
    // A knight pinned before the move, the move elsewhere: 0.
    TChessboard already = Fen("4k3/8/2n5/1B6/8/8/8/K6R w");
    EXPECT_EQ(DoesWhiteMovePinBlackPiece(already, MoveFrom("h1h2"), Sq("c6"), Sq("e5")), 0);
    // The king on d2 between the square d5 and a rook on d1... the king steps off the file.
    TChessboard king = Fen("7k/8/8/3n4/8/8/3K4/3R4 w");
    TMove list[8];
    const uint8_t n = ListWhiteKingMovesDiscoveringAttack(king, 3, 4, list);
    EXPECT_EQ(n, 4);  // c1 c2 e1 e2: d1 holds the rook, d3 is on the line, c3 e3 the knight covers
    for (uint8_t i = 0; i < n; ++i) {
        EXPECT_NE(FileOf(list[i].to), 3);
        EXPECT_NE(king.squares[list[i].to] & COLOR_WHITE, COLOR_WHITE);
    }
    TChessboard none = Fen("7k/8/8/3n4/8/8/3K4/3N4 w");
    EXPECT_EQ(ListWhiteKingMovesDiscoveringAttack(none, 3, 4, list), 0);
}

TEST(KingLineTests, PinnedPieceOnRank) {
    // A rook pinned along the rank may move along it: 0.
    TChessboard rook = Fen("8/8/8/2r1k2R/8/8/8/K7 b");
    EXPECT_EQ(FindPinnedBlackPieceOnRankTowardKing(rook, Sq("a5")), 0);
    // The walk passes the king's file and goes on to the edge.
    TChessboard knight = Fen("8/4k3/8/2n4S/1B6/B7/8/K7 b");
    knight = Fen("8/4k3/8/2n5/1B6/8/8/K7 b");
    EXPECT_EQ(FindPinnedBlackPieceOnRankTowardKing(knight, Sq("h5")), Sq("c5"));
    EXPECT_EQ(FindPinnedBlackPieceOnRankTowardKing(knight, Sq("e5")), 0);
}

TEST(KingLineTests, SafeQueenCheckAndZoneReach) {
    // Black to move in check from the only queen: that queen is skipped.
    TPositionWithContext checked(Fen("4k3/8/8/8/4Q3/8/8/K7 b"));
    EXPECT_EQ(CanWhiteQueenGiveSafeCheck(*checked), 0);
    TPositionWithContext safe(Fen("4k3/8/8/8/8/8/8/K2Q4 w"));
    EXPECT_EQ(CanWhiteQueenGiveSafeCheck(*safe), 1);
    TPositionWithContext taken(Fen("4k3/3r4/8/8/8/8/8/K6Q w"));
    EXPECT_EQ(CanWhiteQueenGiveSafeCheck(*taken), 1);  // Qh5+ or Qe4+ are safe
    TPositionWithContext onlyUnsafe(Fen("3rkr2/3ppp2/8/8/8/8/8/K3Q3 w"));
    EXPECT_EQ(CanWhiteQueenGiveSafeCheck(*onlyUnsafe), 0);
    TChessboard knight = Fen("8/8/8/4k3/8/8/8/K6N w");
    EXPECT_EQ(DoesWhitePieceReachBlackKingZone(knight, Sq("h1")), 0);  // 3 files, 4 ranks
    TChessboard knight33 = Fen("8/8/8/4k3/8/8/7N/K7 w");
    EXPECT_EQ(DoesWhitePieceReachBlackKingZone(knight33, Sq("h2")), 0);  // 3 and 3: sum 6
    TChessboard bishop = Fen("8/8/8/4k3/8/8/1B6/K7 w");
    EXPECT_EQ(DoesWhitePieceReachBlackKingZone(bishop, Sq("b2")), 1);
    TChessboard rook = Fen("8/8/8/4k3/8/8/8/K4R2 w");
    EXPECT_EQ(DoesWhitePieceReachBlackKingZone(rook, Sq("f1")), 1);
    TChessboard blocked = Fen("8/8/8/4k3/8/5p2/8/K4R2 w");
    EXPECT_EQ(DoesWhitePieceReachBlackKingZone(blocked, Sq("f1")), 0);
    // P not aligned with its king: 0 even with a clear line to A.
    TChessboard clear = Fen("8/8/8/4k3/8/8/1B6/K7 w");
    EXPECT_EQ(IsPieceOnClearLinesToOwnKingAndSquare(clear, Sq("b2"), Sq("e5")), 1);
    TChessboard off = Fen("8/8/8/4k3/8/8/2B5/K7 w");
    EXPECT_EQ(IsPieceOnClearLinesToOwnKingAndSquare(off, Sq("c2"), Sq("e4")), 0);
}

}  // namespace

namespace {

// A legal move of the queen checks the black king and no legal Black reply takes it there.
bool BruteForceSafeQueenCheck(TChessboard& b, uint8_t queen) {
    for (TMove m : corpus::LegalMoves(b, true)) {
        if (m.from != queen) continue;
        TChessboard child;
        corpus::PlayMoveOnCopy(b, m, child);
        if (child.blackKingChecker == NO_SQUARE) continue;
        bool taken = false;
        for (TMove r : corpus::LegalMoves(child, true)) taken |= r.to == m.to;
        if (!taken) return true;
    }
    return false;
}

TEST(KingLineTests, SafeQueenCheckEqualsBruteForce) {
    static corpus::TPositionCorpus c(6, 30, 2500, 4242);
    int compared = 0, safe = 0;
    for (TChessboard* p : c.m_vPositions) {
        TChessboard& b = *p;
        if (!corpus::IsWhiteToMove(b)) continue;
        bool expected = false;
        for (int s = 0; s < 64; ++s)
            if (b.squares[s] == WHITE_QUEEN && BruteForceSafeQueenCheck(b, uint8_t(s))) expected = true;
        const TChessboard before = b;
        ASSERT_EQ(CanWhiteQueenGiveSafeCheck(b) != 0, expected) << corpus::PeerFen(b);
        ASSERT_TRUE(SameRecord(b, before));
        ++compared;
        safe += expected;
    }
    EXPECT_GT(safe, 50);
    EXPECT_GT(compared, 500);
}

}  // namespace
