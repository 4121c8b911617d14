// Edge cases of the capture tests of both sides, the safe white capture, the immediate
// gain, the last-move tests and Black's gain against White's last move.
#include <gtest/gtest.h>

#include "heuristics/heuristic_bits.h"
#include "search/attack_predicates.h"
#include "search/capture_predicates.h"
#include "search/gain_predicates.h"
#include "search/predicate_test_util.h"

using namespace predicates_test;

namespace {

int8_t F(const char* s) { return int8_t(FileOf(Sq(s))); }
int8_t R(const char* s) { return int8_t(RankOf(Sq(s))); }

}  // namespace

TEST(WhiteAttacks, XRayThroughOwnPieces) {
    struct {
        const char* fen;
        const char* square;
        bool cached;    // answer with the cache as derived
        bool scanned;   // answer with the cache marked not valid
    } cases[] = {
        {"7k/8/8/8/3N4/8/8/3QK3 w", "d6", true, true},   // queen behind a knight
        {"7k/8/8/8/3P4/8/8/3QK3 w", "d6", false, false},  // behind a pawn: no
        {"7k/8/8/8/3n4/8/8/3QK3 w", "d6", false, false},  // behind a black piece: no
        {"7k/8/8/8/3R4/8/8/3QK3 w", "d7", true, true},
        // Two white pieces on the diagonal: the cached walk passes one, the scan any number.
        {"7k/8/8/8/8/2N5/1N6/B3K3 w", "e5", false, true},
        {"7k/8/8/8/8/2N5/8/B3K3 w", "e5", true, true},
        {"7k/8/8/8/8/8/8/4K3 w", "e3", false, false},
        {"7k/8/8/8/8/8/8/4K3 w", "d2", true, true},      // the king
        {"7k/8/8/8/8/8/3P4/4K3 w", "e3", true, true},    // a pawn
        {"7k/8/8/8/8/8/3P4/4K3 w", "d2", true, true},    // next to the king
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        ASSERT_TRUE(b.pieceCacheValid) << c.fen;
        EXPECT_EQ(IsSquareAttackedByWhiteIncludingXRay(b, F(c.square), R(c.square)), c.cached) << c.fen;
        b.pieceCacheValid = 0;
        EXPECT_EQ(IsSquareAttackedByWhiteIncludingXRay(b, F(c.square), R(c.square)), c.scanned) << c.fen;
    }
    // Three rooks with the cache marked valid: only the first cached rook is looked at.
    TChessboard three = Fen("7k/8/8/8/7R/8/1R6/R3K3 w");
    three.pieceCacheValid = 1;
    three.whiteRookSquares[0] = Sq("a1");
    three.whiteRookSquares[1] = Sq("b2");
    EXPECT_FALSE(IsSquareAttackedByWhiteIncludingXRay(three, F("h7"), R("h7")));
    three.pieceCacheValid = 0;
    EXPECT_TRUE(IsSquareAttackedByWhiteIncludingXRay(three, F("h7"), R("h7")));
}

TEST(WhiteAttacks, SquareEmptied) {
    TChessboard b = Fen("7k/8/8/8/3n4/8/8/3QK3 w");
    TChessboard before = b;
    EXPECT_FALSE(IsSquareAttackedByWhiteWithSquareEmptied(b, F("d6"), R("d6"), NO_SQUARE));
    EXPECT_TRUE(IsSquareAttackedByWhiteWithSquareEmptied(b, F("d6"), R("d6"), Sq("d4")));
    EXPECT_TRUE(SameRecord(b, before));
}

TEST(WhiteCaptures, CheckingPiece) {
    // The knight that has just checked from f3 is taken by the rook h3.
    TChessboard& taken = After("4k3/8/8/4n3/8/7R/8/4K3 b", "e5f3");
    EXPECT_TRUE(CanWhiteCaptureCheckingPiece(taken));
    TChessboard& free = After("4k3/8/8/4n3/8/8/8/4K3 b", "e5f3");
    EXPECT_FALSE(CanWhiteCaptureCheckingPiece(free));
    // The king takes a checker next to it unless it is covered.
    TChessboard& king = After("4k3/8/8/8/8/8/3q4/6K1 b", "d2f2");
    EXPECT_TRUE(CanWhiteCaptureCheckingPiece(king));
    TChessboard& defended = After("4k3/8/8/8/7b/8/3q4/6K1 b", "d2f2");  // h4-g3-f2
    EXPECT_FALSE(CanWhiteCaptureCheckingPiece(defended));
    // Discovered check: the checker is not the piece that moved.
    TChessboard& discovered = After("4k3/4r3/8/4b3/8/8/8/R3K3 b", "e5d4");
    ASSERT_EQ(discovered.whiteKingChecker, Sq("e7"));
    EXPECT_FALSE(CanWhiteCaptureCheckingPiece(discovered));
    // Double check.
    TChessboard& twice = After("4k3/4r3/8/4n3/8/7R/8/4K3 b", "e5f3");
    ASSERT_EQ(twice.whiteKingChecker, MANY_CHECKERS);
    EXPECT_FALSE(CanWhiteCaptureCheckingPiece(twice));
}

TEST(WhiteCaptures, CaptureOnSquare) {
    struct {
        const char* fen;
        const char* square;
        bool expected;
    } cases[] = {
        {"7k/8/8/3r4/5N2/8/8/4K3 w", "d5", true},   // knight takes an undefended rook
        {"7k/8/2p5/3r4/5N2/8/8/4K3 w", "d5", false},  // defended by a pawn
        {"8/8/4k3/3r4/5N2/8/8/4K3 w", "d5", false},   // single candidate, black king next
        {"8/8/4k3/3r4/5N2/1B6/8/4K3 w", "d5", true},  // two candidates: one Black cannot retake
        {"8/8/4k3/3r4/8/8/8/2K5 w", "d5", false},     // no white piece reaches it
        {"7k/8/8/8/8/8/3r4/4K3 w", "d2", true},       // the white king takes, d2 not covered
        {"8/8/8/8/8/3k4/3r4/4K3 w", "d2", false},     // covered by the black king
        // White in check from elsewhere: no capture counts but the king's.
        {"4r2k/8/8/3r4/5N2/8/8/4K3 w", "d5", false},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        EXPECT_EQ(CanWhiteCaptureOnSquare(b, F(c.square), R(c.square)), c.expected) << c.fen;
        EXPECT_TRUE(SameRecord(b, before));
    }
    // En passant: the pawn that has just made its double step is taken safely.
    TChessboard& ep = After("4k3/3p4/8/4P3/8/8/8/4K3 b", "d7d5");
    EXPECT_TRUE(CanWhiteCaptureOnSquare(ep, F("d5"), R("d5")));
    // What covers d5 does not matter, what covers d6 does.
    TChessboard& knightOnD5 = After("4k3/2np4/8/4P3/8/8/8/4K3 b", "d7d5");
    EXPECT_TRUE(CanWhiteCaptureOnSquare(knightOnD5, F("d5"), R("d5")));
    TChessboard& bishopOnD6 = After("4k3/3p4/8/2b1P3/8/8/8/4K3 b", "d7d5");
    EXPECT_FALSE(CanWhiteCaptureOnSquare(bishopOnD6, F("d5"), R("d5")));
}

TEST(WhiteCaptures, SliderCapturesSafely) {
    TChessboard b = Fen("7k/8/8/3n4/8/8/B7/3RK3 w");  // bishop a2 and rook d1 attack d5
    EXPECT_TRUE(CanWhiteBishopOrQueenCaptureSafely(b, F("d5"), R("d5")));
    EXPECT_TRUE(CanWhiteRookOrQueenCaptureSafely(b, F("d5"), R("d5")));
    TChessboard covered = Fen("7k/8/2p5/3n4/8/8/B7/3RK3 w");
    EXPECT_FALSE(CanWhiteBishopOrQueenCaptureSafely(covered, F("d5"), R("d5")));
    TChessboard none = Fen("7k/8/8/3n4/8/8/8/4K1N1 w");
    EXPECT_FALSE(CanWhiteBishopOrQueenCaptureSafely(none, F("d5"), R("d5")));
    EXPECT_FALSE(CanWhiteRookOrQueenCaptureSafely(none, F("d5"), R("d5")));
    // The rook's own square is thought empty: the black rook d8 behind d5 retakes.
    TChessboard behind = Fen("3r3k/8/8/3n4/8/8/8/3RK3 w");
    EXPECT_FALSE(CanWhiteRookOrQueenCaptureSafely(behind, F("d5"), R("d5")));
}

TEST(WhiteCaptures, CaptureGoodAfterMove) {
    // The rook h1 goes to h5 and then takes the undefended knight d5 along the rank.
    TChessboard b = Fen("7k/8/8/3n4/8/8/8/4K2R w");
    TChessboard before = b;
    EXPECT_TRUE(IsWhiteCaptureGoodAfterMove(b, F("d5"), R("d5"), Sq("h1"), Sq("h5")));
    EXPECT_TRUE(SameRecord(b, before));
    EXPECT_FALSE(IsWhiteCaptureGoodAfterMove(b, F("d5"), R("d5"), Sq("h1"), Sq("h4")));
    TChessboard defended = Fen("7k/8/4p3/3n4/8/8/8/4K2R w");
    EXPECT_FALSE(IsWhiteCaptureGoodAfterMove(defended, F("d5"), R("d5"), Sq("h1"), Sq("h5")));
    // A cheaper attacker takes with profit even when defended.
    TChessboard profit = Fen("7k/8/4p3/3r4/8/7N/8/4K3 w");  // knight h3-f4 attacks d5
    EXPECT_TRUE(IsWhiteCaptureGoodAfterMove(profit, F("d5"), R("d5"), Sq("h3"), Sq("f4")));
    // A capture on the way: the moved piece takes on its to-square, counters kept.
    TChessboard capture = Fen("7k/8/8/3n3p/8/8/8/4K2R w");
    TChessboard captureBefore = capture;
    EXPECT_TRUE(IsWhiteCaptureGoodAfterMove(capture, F("d5"), R("d5"), Sq("h1"), Sq("h5")));
    EXPECT_TRUE(SameRecord(capture, captureBefore));
    // With the sweeping-rook heuristic only rooks count.
    TChessboard sweeping = Fen("7k/8/8/3n4/8/8/8/4K1NR w");
    sweeping.Heur = SH_SWEEPINGWHITEROOK;
    EXPECT_FALSE(IsWhiteCaptureGoodAfterMove(sweeping, F("d5"), R("d5"), Sq("g1"), Sq("f4")));
    sweeping.Heur = 0;
    EXPECT_TRUE(IsWhiteCaptureGoodAfterMove(sweeping, F("d5"), R("d5"), Sq("g1"), Sq("f4")));
}

TEST(WhiteCaptures, QueenAndSupportAroundSquare) {
    TChessboard b = Fen("7k/8/8/8/8/1N6/8/Q3K3 w");  // d4: queen a1 and knight b3
    EXPECT_TRUE(HasSquareAroundAttackedByQueenAndSupport(b, F("e5"), R("e5")));
    TChessboard alone = Fen("7k/8/8/8/8/8/8/Q3K3 w");
    EXPECT_FALSE(HasSquareAroundAttackedByQueenAndSupport(alone, F("e5"), R("e5")));
    TChessboard watched = Fen("7k/6b1/8/8/8/1N6/8/Q3K3 w");  // g7 sees d4 through e5, f6
    EXPECT_FALSE(HasSquareAroundAttackedByQueenAndSupport(watched, F("e5"), R("e5")));
}

TEST(BlackCaptures, OfficersAndHeavyPieces) {
    // Black in check by the knight d6 that the pawn c7 takes; the rook a5 is then not
    // takeable although the rook a8 attacks it.
    TChessboard b = Fen("r3k3/2p5/3N4/R7/8/8/8/4K3 b");
    ASSERT_EQ(b.blackKingChecker, Sq("d6"));
    EXPECT_TRUE(CanBlackCaptureWhiteOfficer(b));
    EXPECT_FALSE(CanBlackCaptureWhiteOfficerExcept(b, Sq("d6")));
    b.pieceCacheValid = 0;
    EXPECT_TRUE(CanBlackCaptureWhiteOfficer(b));
    EXPECT_FALSE(CanBlackCaptureWhiteOfficerExcept(b, Sq("d6")));
    // Queens only while White has one, even if a rook hangs.
    TChessboard queen = Fen("4k3/8/8/8/1n6/8/2R5/4K2Q b");
    EXPECT_FALSE(CanBlackCaptureWhiteQueenOrRook(queen, NO_SQUARE));
    TChessboard rook = Fen("4k3/8/8/8/1n6/8/2R5/4K3 b");
    EXPECT_TRUE(CanBlackCaptureWhiteQueenOrRook(rook, NO_SQUARE));
    EXPECT_FALSE(CanBlackCaptureWhiteQueenOrRook(rook, Sq("c2")));
}

TEST(BlackCaptures, CheckerNextToTheKing) {
    TChessboard uncovered = Fen("8/8/8/4kR2/8/8/8/4K3 b");
    EXPECT_TRUE(CanBlackCaptureOnSquare(uncovered, F("f5"), R("f5")));
    TChessboard covered = Fen("8/8/8/4kR2/8/8/8/4KR2 b");
    EXPECT_FALSE(CanBlackCaptureOnSquare(covered, F("f5"), R("f5")));
    // A covering rook behind the king checks as well: double check, only the king, lifted.
    TChessboard behind = Fen("8/8/8/R3kR2/8/8/8/4K3 b");
    ASSERT_EQ(behind.blackKingChecker, MANY_CHECKERS);
    EXPECT_FALSE(CanBlackCaptureOnSquare(behind, F("f5"), R("f5")));
}

TEST(BlackCaptures, AfterWhiteMove) {
    // The record comes back as it was whatever the answer.
    auto officer = [](TChessboard& b, uint8_t from, uint8_t to) {
        const TChessboard before = b;
        const bool answer = CanBlackCaptureWhiteOfficerAfterWhiteMove(b, from, to);
        EXPECT_TRUE(SameRecord(b, before));
        return answer;
    };
    ExpectOnMoves(
        {
            // The promotion's new queen never counts; the other officers do.
            {"r3k3/1P6/8/8/8/8/8/4K1N1 w", "b7", "b8", false},
            {"r3k3/1P1N4/8/8/8/8/8/4K3 w", "b7", "b8", true},
            // A plain move: the moved officer itself counts.
            {"r3k3/8/8/8/8/8/8/1N2K3 w", "b1", "a3", true},
            {"r3k3/8/8/8/8/8/8/1N2K3 w", "b1", "c3", false},
        },
        officer);
    // CanBlackCaptureOnSquareAfterWhiteMove recomputes the black king's checker.
    struct {
        const char* fen;
        const char* square;
        const char* move;
        bool expected;
    } onSquare[] = {
        // After Rd1-d8+ only the king may take, and d8 is covered... by nothing: it takes.
        {"4k3/8/8/8/8/8/8/3RK3 w", "d8", "d1d8", true},
        // In check after the move, Black cannot take elsewhere with a piece: the knight h6
        // would take g4, but the rook d8 checks.
        {"4k3/8/7n/8/6N1/8/8/3RK3 w", "g4", "d1d2", true},
        {"4k3/8/7n/8/6N1/8/8/3RK3 w", "g4", "d1d8", false},
        // Castling moves the rook: after O-O the rook f1 is attacked by the bishop c4.
        {"4k3/8/8/8/2b5/8/8/4K2R w", "f1", "e1g1", true},
    };
    for (const auto& c : onSquare) {
        TChessboard b = Fen(c.fen);
        const TChessboard before = b;
        EXPECT_EQ(CanBlackCaptureOnSquareAfterWhiteMove(b, Sq(c.square), MoveFrom(c.move)), c.expected)
            << c.fen << ' ' << c.move;
        EXPECT_TRUE(SameRecord(b, before)) << c.fen << ' ' << c.move;
    }
}

TEST(BlackCaptures, CaptureRuleEdgeCases) {
    // The white pawn's double step next to a black pawn: takeable en passant when Black is
    // to move and the capture does not expose the king.
    TChessboard& ep = After("4k3/8/8/8/3p4/8/4P3/4K3 w", "e2e4");
    EXPECT_TRUE(CanBlackCaptureOnSquare(ep, F("e4"), R("e4")));
    TChessboard& exposes = After("8/8/6k1/8/3p4/8/2B1P3/4K3 w", "e2e4");
    EXPECT_FALSE(CanBlackCaptureOnSquare(exposes, F("e4"), R("e4")));
    // In check from the bishop d6: only the king takes the knight e3.
    TChessboard check = Fen("4r3/8/3B4/8/5k2/4N3/8/4K3 b");
    EXPECT_TRUE(CanBlackCaptureOnSquare(check, F("e3"), R("e3")));
    TChessboard checkCovered = Fen("4r3/8/3B4/8/5k2/4N3/3P4/4K3 b");
    EXPECT_FALSE(CanBlackCaptureOnSquare(checkCovered, F("e3"), R("e3")));
    // One queen and one rook: no lone heavy piece.
    TChessboard two = Fen("4k3/8/8/8/8/8/q7/R3K2Q b");
    EXPECT_FALSE(CanBlackCaptureLoneWhiteHeavyPiece(two));
    TChessboard lone = Fen("4k3/8/8/8/8/8/q7/R3K3 b");
    EXPECT_TRUE(CanBlackCaptureLoneWhiteHeavyPiece(lone));
    // The emptied square is restored with its counters and cache.
    TChessboard emptied = Fen("4k3/8/8/8/8/8/q7/R3K2R b");
    TChessboard emptiedBefore = emptied;
    EXPECT_TRUE(CanBlackCaptureOnSquareWithSquareEmptied(emptied, F("a1"), R("a1"), Sq("h1")));
    EXPECT_TRUE(SameRecord(emptied, emptiedBefore));
}

TEST(BlackCaptures, ThreatsOfABlackPiece) {
    struct {
        const char* fen;
        const char* square;
        bool expected;
    } cases[] = {
        {"4k3/8/8/8/8/8/r1P2B2/7K b", "a2", true},  // the pawn c2 does not end the line
        {"4k3/8/8/8/8/8/r1n2B2/7K b", "a2", false},
        {"4k3/8/8/8/8/8/r1K2B2/8 b", "a2", true},   // nor the king
        {"4k3/8/8/3nb3/8/8/8/7K b", "d5", false},   // knight next to its bishop, nothing in reach
        {"4k3/8/8/3n4/4N3/8/8/7K b", "d5", false},  // e4 is no knight square of d5
        {"4k3/8/8/3n4/8/2N5/8/7K b", "d5", true},
        {"4k3/8/8/3p4/2B5/8/8/7K b", "d5", true},
        {"4k3/8/8/3p4/2P5/8/8/7K b", "d5", false},  // pawns are not targets
        {"4k3/8/8/8/8/8/1q6/Q3K3 b", "b2", true},   // queen by the bishop bit
        {"4k3/8/8/8/8/8/1b6/Q3K3 b", "b2", true},
        {"4k3/8/8/8/8/8/1r6/Q3K3 b", "b2", false},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        EXPECT_EQ(DoesBlackPieceThreatenWhitePiece(b, Sq(c.square)), c.expected) << c.fen;
    }
}

TEST(BlackCaptures, MinorPieceLeavesTheEdge) {
    ExpectAfterMoves(
        {
            {"4k3/8/8/8/2p5/8/8/n3K3 b", "a1b3", true},
            {"1r2k3/8/8/8/3p4/8/8/1n2K3 b", "b1c3", false},  // guarded before
            {"4k3/8/8/8/3p4/8/8/1n2K3 b", "b1c3", true},     // unguarded before
            {"4k3/8/8/8/8/8/8/1n2K3 b", "b1c3", false},      // not defended on c3
            // A bishop: from the corner (one diagonal neighbour) into the open, defended.
            {"4k3/8/8/8/3p4/8/8/b3K3 b", "a1c3", true},
            // From a3 it had two diagonal neighbours already.
            {"4k3/8/8/2p5/8/b7/8/4K3 b", "a3b4", false},
        },
        DidBlackMinorPieceLeaveEdge);
}

TEST(SafeWhiteCapture, Capturers) {
    TChessboard b = Fen("7k/8/8/3n4/8/8/8/3RK3 w");
    uint8_t out = 0;
    EXPECT_TRUE(FindWhiteCapturersOfSquare(b, F("d5"), R("d5"), &out));
    EXPECT_EQ(out & 0x3F, Sq("d1"));
    TChessboard pawnDefends = Fen("7k/8/2p5/3n4/8/8/8/3RK3 w");
    EXPECT_FALSE(FindWhiteCapturersOfSquare(pawnDefends, F("d5"), R("d5"), &out));
    TChessboard kingNext = Fen("8/8/4k3/3n4/8/8/8/3RK3 w");
    EXPECT_FALSE(FindWhiteCapturersOfSquare(kingNext, F("d5"), R("d5"), &out));
    // Double check: only the king, whatever else attacks the square.
    TChessboard twice = Fen("4k3/8/8/8/8/8/R2n4/4K3 w");
    twice.whiteKingChecker = MANY_CHECKERS;
    EXPECT_TRUE(FindWhiteCapturersOfSquare(twice, F("d2"), R("d2"), &out));
    EXPECT_EQ(out, Sq("e1"));
    TChessboard twiceGuarded = Fen("4k3/8/8/8/1b6/8/R2n4/4K3 w");
    twiceGuarded.whiteKingChecker = MANY_CHECKERS;
    EXPECT_FALSE(FindWhiteCapturersOfSquare(twiceGuarded, F("d2"), R("d2"), &out));
    // Discovered check: the bishop d3 leaves the rook's file to take on b5; the knight c7
    // could retake, but Black must answer the check.
    TChessboard discovered = Fen("3k4/2n5/8/1n6/8/3B4/8/3RK3 w");
    EXPECT_TRUE(FindWhiteCapturersOfSquare(discovered, F("b5"), R("b5"), &out));
    EXPECT_EQ(out, Sq("d3"));
    // With the black king next to the target the discovering capture needs a second cover.
    TChessboard nextToKing = Fen("8/8/3k4/2p5/8/3N4/8/3RK3 w");
    EXPECT_FALSE(FindWhiteCapturersOfSquare(nextToKing, F("c5"), R("c5"), &out));
    TChessboard secondCover = Fen("8/8/3k4/2p5/8/B2N4/8/3RK3 w");
    EXPECT_TRUE(FindWhiteCapturersOfSquare(secondCover, F("c5"), R("c5"), &out));
    EXPECT_EQ(out, Sq("d3"));  // the bishop itself fails: the king would retake
    // En passant: the double-stepped pawn is taken and nothing covers d6.
    TChessboard& ep = After("4k3/3p4/8/4P3/8/8/8/4K3 b", "d7d5");
    EXPECT_TRUE(FindWhiteCapturersOfSquare(ep, F("d5"), R("d5"), &out));
    EXPECT_EQ(out, Sq("e5"));
    TChessboard& epPinned = After("4k3/3p4/8/r3P2K/8/8/8/8 b", "d7d5");
    EXPECT_FALSE(FindWhiteCapturersOfSquare(epPinned, F("d5"), R("d5"), &out));
}

TEST(SafeWhiteCapture, QueenOnVacatedDiagonal) {
    ExpectAfterMoves(
        {
            // The knight c3 leaves the diagonal between the queen a5 and the bishop e1.
            {"4k3/8/8/q7/8/2N5/8/4B1K1 w", "c3e4", true},
            // A move from a square off the queen's diagonals: not looked at.
            {"4k3/8/8/q7/8/3N4/8/4B1K1 w", "d3e5", false},
            {"4k3/1p6/8/q7/8/2N5/8/4B1K1 w", "c3e4", true},  // the pawn b7 does not guard a5
            {"4k3/8/8/q7/8/2N5/8/q3B1K1 w", "c3e4", false},  // two queens
        },
        CanWhiteWinBlackQueenOnVacatedDiagonal);
}
