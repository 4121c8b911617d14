// Edge cases of the immediate gain, the last-move tests and Black's gain against White's
// last move.
#include <gtest/gtest.h>

#include "search/gain_predicates.h"
#include "search/predicate_test_util.h"

using namespace predicates_test;

TEST(ImmediateGain, PromotionsAndCaptures) {
    struct {
        const char* fen;
        uint8_t expected;
    } cases[] = {
        // g8 covered only by the black king, and by White's queen: a safe promotion.
        {"8/6Pk/8/8/8/8/Q7/4K3 w", 9},
        {"8/6Pk/8/8/8/8/8/4K3 w", 0},  // the king takes on g8
        // A black rook covers g8: no promotion; a takeable black queen still gives 9.
        {"1r6/6Pk/8/8/8/8/8/Q3K3 w", 0},
        {"1r6/6Pk/8/8/3q4/8/8/Q3K3 w", 9},
        // The pinned pawn e7 takes on f8, defended once, covered by the second pawn g7.
        {"4rnb1/4P1P1/7k/8/8/8/8/4K3 w", 9},
        {"4rnb1/4P3/7k/8/8/8/8/4K3 w", 0},
        // Double check: the king takes the unguarded queen next to it.
        {"7k/8/8/8/8/8/2nq4/4K3 w", 9},
        {"7k/3r4/8/8/8/8/2nq4/4K3 w", 0},
        {"4k3/8/8/8/8/8/8/4K3 w", 0},
        // Two black queens: the first that can be taken gives 9, values never add.
        {"q3k3/8/8/7q/8/8/8/R3K3 w", 9},
        {"4k3/8/8/3r4/8/8/8/3RK3 w", 5},
        {"4k3/8/8/3b4/8/8/8/3RK3 w", 3},
        {"4k3/8/8/3p4/8/8/8/3RK3 w", 1},
        // Black to move: a promotion, a covered promotion square, a rook.
        {"4k3/8/8/8/8/8/1p6/4K3 b", 9},
        {"4k3/8/8/8/8/8/1p1N4/4K3 b", 0},
        {"4k3/8/8/8/8/8/r7/R3K3 b", 5},
        {"4k3/8/8/8/8/8/1p6/Q3K3 b", 9},  // b2xa1 or the queen itself
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        EXPECT_EQ(GetImmediateGainOfSideToMove(b), c.expected) << c.fen;
        EXPECT_TRUE(SameRecord(b, before)) << c.fen;
    }
    // En passant for White needs the line: the pawn that has just double-stepped.
    TChessboard& ep = After("4k3/3p4/8/4P3/8/8/8/4K3 b", "d7d5");
    EXPECT_EQ(GetImmediateGainOfSideToMove(ep), 1);
    TChessboard& noEp = After("4k3/8/3p4/4P3/8/8/8/4K3 b", "d6d5");
    EXPECT_EQ(GetImmediateGainOfSideToMove(noEp), 0);
}

TEST(LastMove, EnPriseAfterCaptureAndChecks) {
    // A capture as the last move: never en prise, however exposed.
    TChessboard& capture = After("3rk3/8/8/3p4/8/8/8/3R2K1 w", "d1d5");
    EXPECT_FALSE(IsLastMovedPieceEnPrise(capture));
    EXPECT_FALSE(CanBlackWinLastMovedPiece(capture));
    // The same rook moving without a capture onto a square the rook d8 attacks.
    TChessboard& hanging = After("3rk3/8/8/8/8/8/8/R5K1 w", "a1d1");
    EXPECT_TRUE(IsLastMovedPieceEnPrise(hanging));
    EXPECT_TRUE(CanBlackWinLastMovedPiece(hanging));
    TChessboard& covered = After("3rk3/8/8/8/8/8/8/R3K3 w", "a1d1");
    EXPECT_FALSE(IsLastMovedPieceEnPrise(covered));
    // Double check by a bishop that moved next to the white king, undefended: en prise;
    // the same check from two squares away: not.
    TChessboard& next = After("4r1k1/8/8/8/8/4b3/8/4K3 b", "e3d2");
    ASSERT_EQ(next.whiteKingChecker, MANY_CHECKERS);
    EXPECT_TRUE(IsLastMovedPieceEnPrise(next));
    TChessboard& far = After("4r1k1/8/8/4b3/8/8/8/4K3 b", "e5c3");
    ASSERT_EQ(far.whiteKingChecker, MANY_CHECKERS);
    EXPECT_FALSE(IsLastMovedPieceEnPrise(far));
    // White not in check: a black knight attacked by the rook, undefended or defended.
    TChessboard& knight = After("4k3/8/8/8/8/5n2/8/3RK3 b", "f3d4");
    EXPECT_TRUE(IsLastMovedPieceEnPrise(knight));
    TChessboard& defended = After("4k3/8/8/4p3/8/5n2/8/3RK3 b", "f3d4");
    EXPECT_FALSE(IsLastMovedPieceEnPrise(defended));
}

TEST(LastMove, WhiteWinsTheMovedPiece) {
    ExpectAfterMoves(
        {
            // A pawn attacked by a knight: the cheap attacker wins it whatever defends it.
            {"4k3/4p3/3p4/8/8/5N2/8/4K3 b", "e7e5", true},
            // Only a queen attacks: defended by a pawn, no; undefended, yes.
            {"4k3/4p3/3p4/8/8/8/7Q/4K3 b", "e7e5", false},
            {"4k3/4p3/8/8/8/8/7Q/4K3 b", "e7e5", true},
            {"4k3/4p3/8/8/8/8/8/4K3 b", "e7e5", false},  // nothing attacks
        },
        CanWhiteWinLastMovedPiece);
}

TEST(LastMove, BlackWinsTheMovedPiece) {
    ExpectAfterMoves(
        {
            // A white pawn's double step past a black pawn: taken en passant when e3 is free.
            {"4k3/8/8/8/3p4/8/4P3/4K3 w", "e2e4", true},
            {"4k3/8/8/8/3p4/8/4P3/4KN2 w", "e2e4", false},  // knight f1 covers e3
            // The knight d3, attacked by the rook c3 and undefended: won.
            {"4k3/8/8/8/8/2r5/5N2/6K1 w", "f2d3", true},
            // Attacked twice and defended once: Black's cheapest attacker (the bishop b5)
            // against the defender's value, a queen or a pawn.
            {"4k3/8/8/1b6/8/2r4Q/5N2/6K1 w", "f2d3", true},
            {"4k3/8/8/1b6/8/2r5/4PN2/6K1 w", "f2d3", false},
            // Attacked once, defended: not won. Not attacked at all: not won.
            {"4k3/8/8/8/8/2r4Q/5N2/6K1 w", "f2d3", false},
            {"4k3/8/8/8/8/8/5N2/6K1 w", "f2d3", false},
        },
        CanBlackWinLastMovedPiece);
}

TEST(LastMove, PinOfAWhitePiece) {
    TChessboard& knight = After("7k/8/r7/8/8/8/4N3/4K3 b", "a6e6");
    EXPECT_NE(DoesLastBlackMovePinWhitePiece(knight), 0);
    struct {
        const char* parentFen;
        const char* move;
        int expected;  // 0 no pin, 1 White holds the pinned piece, 2 it is in danger
    } cases[] = {
        {"7k/8/r7/8/8/8/4P3/4K3 b", "a6e6", 0},
        {"7k/8/r7/8/8/8/4R3/4K3 b", "a6e6", 0},
        // Pinned on a diagonal: defended by the rook d1, or next to the king with a single
        // attacker: White holds it.
        {"7k/8/1b6/8/8/8/3N4/3RK3 b", "b6a5", 1},
        {"7k/8/1b6/8/8/8/3N4/4K3 b", "b6a5", 1},
        // Two squares from the king, one attacker, nothing can come to its help: in danger.
        {"7k/8/1b6/8/8/2N5/8/4K3 b", "b6a5", 2},
        {"7k/8/1b6/8/8/2N5/1P6/4K3 b", "b6a5", 1},  // the pawn b2 helps
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoesLastBlackMovePinWhitePiece(After(c.parentFen, c.move)), c.expected) << c.parentFen;
}

TEST(LastMove, QueenCheckingRepeatedly) {
    // Qe1+ Kh2 Qh4+ Kg1 Qe1+ Kh2 Qh4+: four checks from the start of the line.
    const char* moves[] = {"e2e1", "h1h2", "e1h4", "h2g1", "h4e1", "g1h2", "e1h4"};
    TChessboard chain[8];
    chain[0] = Fen("k7/8/8/8/8/8/4q3/7K b");
    for (int i = 0; i < 7; ++i) corpus::PlayMoveOnCopy(chain[i], MoveFrom(moves[i]), chain[i + 1]);
    ASSERT_NE(chain[7].whiteKingChecker, NO_SQUARE);
    EXPECT_TRUE(IsBlackQueenCheckingRepeatedly(chain[7]));
    EXPECT_FALSE(IsBlackQueenCheckingRepeatedly(chain[6]));  // White moved last
    EXPECT_FALSE(IsBlackQueenCheckingRepeatedly(chain[5]));  // near the root
    chain[1].parent = nullptr;  // the line starts with the first check
    EXPECT_FALSE(IsBlackQueenCheckingRepeatedly(chain[7]));
}

TEST(LastMove, QueenAndPawnNet) {
    struct {
        const char* fen;
        bool expected;
    } cases[] = {
        {"8/5QPk/8/6K1/8/8/8/8 w", true},
        {"8/5QPk/8/8/8/8/8/K7 w", false},     // the white king too far
        {"r7/5QPk/8/6K1/8/8/8/8 w", true},    // the rook a8 reaches neither f7 nor g7
        {"8/r4QPk/8/6K1/8/8/8/8 w", false},   // the rook a7 attacks f7
        {"6n1/5QPk/8/6K1/8/8/8/8 w", false},  // g8 not empty
        {"8/kPQ5/8/1K6/8/8/8/8 w", true},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        EXPECT_EQ(IsQueenAndPawnMateNetOnSeventh(b), c.expected) << c.fen;
    }
}

TEST(BlackGain, MovedPieceAndHeavyPieces) {
    // The queen steps into a pawn's capture: 9; with the pawn pinned on its rank: 0.
    TPositionWithContext free(After("4k3/8/3p4/8/8/8/8/Q3K3 w", "a1e5"));
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*free, 0), 9);
    EXPECT_EQ((*free).context->m_chThreatenedHeavySquare, NO_SQUARE);
    TPositionWithContext pinned(After("8/8/k2p3R/8/8/8/8/Q3K3 w", "a1e5"));
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*pinned, 0), 0);
    // An even exchange on the knight: 0, or 2 with the tie flag.
    TPositionWithContext even(After("4k3/2b5/8/8/3P4/5N2/8/4K3 w", "f3e5"));
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*even, 0), 0);
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*even, 1), 2);
    EXPECT_EQ((*even).context->m_chThreatenedHeavySquare, NO_SQUARE);
    // ... unless the lone white rook elsewhere is winnable for more: its square is kept.
    TPositionWithContext rook(After("4k2r/2b4R/8/8/3P4/5N2/8/4K3 w", "f3e5"));
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*rook, 1), 5);
    EXPECT_EQ((*rook).context->m_chThreatenedHeavySquare, Sq("h7"));
    EXPECT_EQ(GetWinnableWhiteQueenOrRookValue(*rook), 5);
    // Discovered check by the bishop a1, the knight g6 next to the king and unprotected.
    TPositionWithContext knight(After("8/6k1/8/4N3/8/8/8/B3K3 w", "e5g6"));
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*knight, 0), 3);
    TPositionWithContext knightRooks(After("r7/6k1/8/4N3/8/8/8/B3K3 w", "e5g6"));
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*knightRooks, 0), 2);
}

TEST(BlackGain, KingCaptureOnTheEdge) {
    // Rh8: the king g7 takes it, leaving the knight f6 to the bishop d4: 5 - 3.
    TPositionWithContext b(After("8/6k1/5n2/8/3B4/8/P7/Q3K2R w", "h1h8"));
    TChessboard before = *b;
    EXPECT_EQ(GetLossOfBlackKingEdgeCapture(*b, 7, 7), 3);
    EXPECT_TRUE(SameRecord(*b, before));
    EXPECT_EQ(GetBlackGainAgainstLastWhiteMove(*b, 0), 2);
    // With the knight defended by a pawn the capture costs nothing.
    TPositionWithContext guarded(After("8/6k1/5n2/4p3/3B4/8/P7/Q3K2R w", "h1h8"));
    EXPECT_EQ(GetLossOfBlackKingEdgeCapture(*guarded, 7, 7), 0);
    // Not an edge square: 0 without a move.
    EXPECT_EQ(GetLossOfBlackKingEdgeCapture(*b, 6, 6), 0);
}

TEST(BlackGain, WinnableQueenOrRook) {
    TPositionWithContext pawn(Fen("4k3/8/4p3/3Q4/8/8/8/4K3 b"));
    EXPECT_EQ(GetWinnableWhiteQueenOrRookValue(*pawn), 9);
    EXPECT_EQ((*pawn).context->m_chThreatenedHeavySquare, Sq("d5"));
    TPositionWithContext two(Fen("4k3/8/4p3/3Q4/8/8/8/Q3K3 b"));
    EXPECT_EQ(GetWinnableWhiteQueenOrRookValue(*two), 0);  // two queens
    // A lone rook guarded by the rook d8: won unless White covers it.
    TPositionWithContext rook(Fen("3rk3/8/8/3R4/8/8/8/4K3 b"));
    EXPECT_EQ(GetWinnableWhiteQueenOrRookValue(*rook), 5);
    EXPECT_EQ((*rook).context->m_chThreatenedHeavySquare, Sq("d5"));
    TPositionWithContext covered(Fen("3rk3/8/8/3R4/8/1B6/8/4K3 b"));
    EXPECT_EQ(GetWinnableWhiteQueenOrRookValue(*covered), 0);
    // The piece that has just moved is not counted here.
    TPositionWithContext moved(After("3rk3/8/8/8/8/8/8/3RK3 w", "d1d5"));
    EXPECT_EQ(GetWinnableWhiteQueenOrRookValue(*moved), 0);
}
