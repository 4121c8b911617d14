// Pawn predicates of both sides and the blockade scans: the edge cases of their rules, and
// the black pawn move tests against the legal moves of the corpus.
#include <gtest/gtest.h>

#include "core/board_builder.h"
#include "core/position_corpus.h"
#include "parallel/search_context.h"
#include "search/black_pawn_predicates.h"
#include "search/blockade_patterns.h"
#include "search/position_predicates.h"
#include "search/predicate_test_util.h"
#include "search/white_pawn_predicates.h"
#include "search/white_figure_confinement.h"

namespace {

using predicates_test::After;
using predicates_test::ExpectOnPositions;
using predicates_test::Fen;
using predicates_test::SameRecord;

TEST(WhitePawnPredicates, SafeAndUnstoppablePromotion) {
    ExpectOnPositions(
        {
            // g8 is next to the black king on h7: the push does not count, the capture on f8 does.
            {"8/6Pk/8/8/8/8/8/K7 w", false},
            {"5n2/6Pk/8/8/8/8/8/K7 w", true},
            // A rook behind the pawn covers the promotion square once the pawn is lifted.
            {"8/4P3/8/8/8/8/4r3/K6k w", false},
        },
        HasWhitePawnSafePromotion);
    ExpectOnPositions(
        {
            // Only king and pawns for Black, king far: unstoppable even with the square occupied.
            {"4N3/4P3/8/8/8/8/8/K6k w", true},
            {"8/4P3/8/5n2/8/8/8/K6k w", false},  // the knight covers e7
        },
        [](TChessboard& b) { return IsWhitePawnUnstoppable(b, Sq("e7")); });
    TChessboard nearKing = Fen("8/4P3/6k1/8/8/8/8/K7 w");
    EXPECT_FALSE(HasUnstoppableWhitePawn(nearKing));
}

TEST(WhitePawnPredicates, TooSlowToHelp) {
    TChessboard b = Fen("8/8/8/8/8/8/P7/K6k w");
    b.pliesLeft = 9;  // five moves for White
    EXPECT_FALSE(AreWhitePawnsTooSlowToHelp(b));
    b.pliesLeft = 7;  // four moves: a2 needs six and the king is far
    EXPECT_TRUE(AreWhitePawnsTooSlowToHelp(b));
    TChessboard none = Fen("8/8/8/8/8/8/8/K6k w");
    EXPECT_TRUE(AreWhitePawnsTooSlowToHelp(none));
    TChessboard near = Fen("8/8/8/8/3k4/8/2P5/K7 w");
    near.pliesLeft = 3;
    EXPECT_FALSE(AreWhitePawnsTooSlowToHelp(near));
}

TEST(WhitePawnPredicates, CountsAheadAndBishops) {
    // A black pawn on the adjacent file directly in front of the square is not counted.
    TChessboard b = Fen("8/3p4/2p1p3/3p4/8/8/8/K6k w");
    EXPECT_EQ(CountBlackPawnsAheadOfSquare(b, 3, 3), 4);  // d5 d7 on the file, c6 e6 two ranks ahead
    EXPECT_EQ(CountBlackPawnsAheadOfSquare(b, 3, 4), 1);  // c6 e6 are directly in front: not counted
    TChessboard marked = Fen("8/8/8/8/8/8/8/K6k w");
    marked.squares[Sq("d6")] = MARKED_BLACK_PAWN;
    EXPECT_EQ(CountBlackPawnsAheadOfSquare(marked, 3, 3), 0);
    EXPECT_FALSE(HasBlackPawnAheadOnAdjacentFiles(b, 3, 6));
    EXPECT_TRUE(HasBlackPawnAheadOnAdjacentFiles(b, 4, 4));
    EXPECT_FALSE(HasBlackPawnAheadOnAdjacentFiles(b, 6, 1));
    EXPECT_TRUE(HasWhiteBishopsOnBothColours(Fen("8/8/8/8/8/8/8/KBB4k w")));
    EXPECT_FALSE(HasWhiteBishopsOnBothColours(Fen("8/8/8/8/8/8/8/KB1B3k w")));
    EXPECT_FALSE(HasWhiteBishopsOnBothColours(Fen("8/8/8/8/8/8/8/KB5k w")));
}

TEST(WhitePawnPredicates, ListedPawnFreeRun) {
    TPositionWithContext w(Fen("8/8/8/8/8/8/1P4P1/K6k w"));
    (*w).context->m_SearchData.m_WatchedWhitePawns.Insert(Sq("b2"));
    EXPECT_TRUE(HasListedWhitePawnFreeRunNearFile(*w, Sq("c5")));
    EXPECT_FALSE(HasListedWhitePawnFreeRunNearFile(*w, Sq("e5")));  // more than a file away
    TPositionWithContext guarded(Fen("8/8/8/p7/8/8/1P6/K6k w"));
    (*guarded).context->m_SearchData.m_WatchedWhitePawns.Insert(Sq("b2"));
    EXPECT_FALSE(HasListedWhitePawnFreeRunNearFile(*guarded, Sq("b5")));
}

TEST(WhitePawnPredicates, PromotionMovesAndSeventhRankPawns) {
    ExpectOnPositions(
        {
            // g8 covered through the lifted pawn by a black rook: no push; the capture on h8 counts.
            {"7n/6P1/8/8/8/8/8/K3k1r1 w", true},
            {"8/6P1/8/8/8/8/8/K3k1r1 w", false},
            // In check: only a promotion that takes the checker counts.
            {"r7/1P6/8/8/8/8/8/K6k w", true},
            {"8/1P6/8/8/8/8/8/K5rk w", false},
        },
        HasWhitePromotionMove);
    // A black bishop takes along its diagonal; pinned across it, it does not.
    TChessboard onLine = Fen("8/6P1/8/8/3b4/8/1k6/7K b");
    EXPECT_TRUE(CanBlackPieceTakeSeventhRankPawn(onLine, Sq("d4")));
    TChessboard crossPin = Fen("2R5/6P1/8/8/8/2b5/8/2k3K1 b");
    EXPECT_FALSE(CanBlackPieceTakeSeventhRankPawn(crossPin, Sq("c3")));
    TChessboard king = Fen("7k/6P1/8/8/8/8/8/K7 b");
    EXPECT_TRUE(CanBlackPieceTakeSeventhRankPawn(king, Sq("h8")));
    TChessboard stop = Fen("8/6P1/8/8/8/8/8/K4r1k b");
    const TChessboard before = stop;
    EXPECT_TRUE(CanBlackPieceStopPromotion(stop, Sq("f1")));
    EXPECT_TRUE(SameRecord(stop, before));
    TChessboard pawn = Fen("8/6P1/8/8/8/8/5p2/K6k b");
    EXPECT_FALSE(CanBlackPieceStopPromotion(pawn, Sq("f2")));
}

TEST(WhitePawnPredicates, MobilePawnsAndBlackPromotionPaths) {
    // A pawn with a push and a capture is counted once.
    TChessboard b = Fen("8/8/8/8/3n4/4P3/8/K6k w");
    EXPECT_EQ(CountPinSafeMobileWhitePawns(b), 1);
    TChessboard blocked = Fen("8/8/8/8/4k3/4P3/8/K7 w");
    EXPECT_EQ(CountPinSafeMobileWhitePawns(blocked), 0);  // only the king to take
    EXPECT_FALSE(CannotBlackPawnPromote(Fen("k7/p7/8/8/8/8/8/4K3 b"), Sq("a7"), 1));
    EXPECT_TRUE(CannotBlackPawnPromote(Fen("k7/p7/P7/8/8/8/8/4K3 b"), Sq("a7"), 1));
    EXPECT_FALSE(CannotBlackPawnPromote(Fen("k7/p7/PP6/8/8/8/8/4K3 b"), Sq("a7"), 1));
    EXPECT_FALSE(CannotBlackPawnPromote(Fen("8/8/8/8/8/8/8/K6k b"), Sq("a7"), 1));
    TChessboard defended = Fen("8/8/8/8/2r5/2p5/8/K6k b");
    EXPECT_TRUE(IsDefendedBlackPawnMobile(defended));
    TChessboard pawnOnly = Fen("8/8/8/8/1p6/2p5/8/K6k b");
    EXPECT_FALSE(IsDefendedBlackPawnMobile(pawnOnly));
}

bool LegalPawnMove(TChessboard& b, uint8_t s, bool capturesOnly, bool notKing) {
    for (TMove m : corpus::LegalMoves(b, false)) {
        if (m.from != s) continue;
        if (capturesOnly && FileOf(m.from) == FileOf(m.to)) continue;
        if (capturesOnly && b.squares[m.to] == 0) continue;  // en passant is no capture here
        if (notKing && b.squares[m.to] == WHITE_KING) continue;
        return true;
    }
    return false;
}

// Away from check, CanBlackPawnMove equals the pawn's legal moves.
TEST(BlackPawnPredicates, PawnMovesEqualLegalMovesOffCheck) {
    static corpus::TPositionCorpus corpusPositions(6, 30, 1500, 777);
    int compared = 0;
    for (TChessboard* p : corpusPositions.m_vPositions) {
        TChessboard& b = *p;
        if (corpus::IsWhiteToMove(b) || b.blackKingChecker != NO_SQUARE) continue;
        const TChessboard before = b;
        for (int s = 8; s < 64; ++s) {
            if (b.squares[s] != BLACK_PAWN) continue;
            ASSERT_EQ(CanBlackPawnMove(b, uint8_t(s)), LegalPawnMove(b, uint8_t(s), false, false)) << corpus::PeerFen(b) << s;
            ASSERT_EQ(CanBlackPawnOnSquareCaptureLegally(b, uint8_t(s)), LegalPawnMove(b, uint8_t(s), true, true))
                << corpus::PeerFen(b) << s;
            ++compared;
        }
        ASSERT_TRUE(SameRecord(b, before));
    }
    EXPECT_GT(compared, 500);
}

TEST(BlackPawnPredicates, EdgeCases) {
    // Pinned on a diagonal with the square in front empty: only taking the pinner moves it.
    TChessboard diag = Fen("8/8/8/8/8/5k2/4p3/3B3K b");
    EXPECT_TRUE(CanBlackPawnMove(diag, Sq("e2")));
    TChessboard pinnedFar = Fen("8/8/8/8/5k2/4p3/8/2B4K b");
    EXPECT_FALSE(CanBlackPawnMove(pinnedFar, Sq("e3")));
    // Pinned on its king's file: still steps.
    TChessboard file = Fen("4k3/4p3/8/8/8/8/8/4R2K b");
    EXPECT_TRUE(CanBlackPawnMove(file, Sq("e7")));
    // En passant exposing the king along the 4th rank is not counted.
    TChessboard& exposed = After("8/8/8/8/k2p3R/3P4/4P3/7K w", "e2e4");
    EXPECT_FALSE(CanBlackPawnMove(exposed, Sq("d4")));
    // Capturing the white king: only the "some pawn" test counts it.
    TChessboard king = Fen("8/8/8/8/8/2p5/1K6/7k b");
    EXPECT_FALSE(CanBlackPawnOnSquareCaptureLegally(king, Sq("c3")));
    EXPECT_TRUE(CanSomeBlackPawnCaptureLegally(king));
    // Pins are not looked at by CanSomeBlackPawnMove.
    TChessboard pinned = Fen("8/8/8/8/5k2/4p3/3p4/2B4K b");
    EXPECT_TRUE(CanSomeBlackPawnMove(pinned));
    TChessboard fourth = Fen("8/8/8/8/p7/1p6/2p5/K6k b");
    EXPECT_EQ(CountBlackPawnsNearPromotion(fourth, 1), 2);
    EXPECT_EQ(CountBlackPawnsNearPromotion(fourth, 0), 1);
    EXPECT_TRUE(HasBlackPawnOnFile(fourth, 0));
    EXPECT_FALSE(HasBlackPawnOnFile(fourth, 3));
}

TEST(BlackPawnPredicates, NearPromotionAndKingRelease) {
    EXPECT_TRUE(HasBlackPawnNearPromotionNextToKing(Fen("8/8/8/8/8/3k4/3p4/K7 b")));
    EXPECT_FALSE(HasBlackPawnNearPromotionNextToKing(Fen("8/8/8/3k4/8/8/3p4/K7 b")));  // king on the 5th
    // The white king on c1 controls d1; stepping to b2 gives it up.
    TChessboard b = Fen("8/8/8/8/8/8/3p4/2K4k w");
    const TChessboard before = b;
    EXPECT_TRUE(DoesWhiteKingMoveReleaseBlackPawn(b, Sq("b2")));
    EXPECT_FALSE(DoesWhiteKingMoveReleaseBlackPawn(b, Sq("c2")));
    EXPECT_FALSE(DoesWhiteKingMoveReleaseBlackPawn(b, Sq("c1")));
    EXPECT_TRUE(SameRecord(b, before));
}

TEST(BlackPawnPredicates, PawnUnblocksListedFigure) {
    TPositionWithContext w(Fen("8/8/8/8/8/8/1p6/b1K4k b"));
    TSearchData& d = (*w).context->m_SearchData;
    d.m_nDLFUCount = 1;
    d.m_DLFUBlockedFigures.Insert(Sq("a1"));
    EXPECT_TRUE(CanBlackPawnUnblockListedFigure(*w));
    TPositionWithContext stuck(Fen("7K/8/8/8/8/8/1p6/bR5k b"));
    TSearchData& s = (*stuck).context->m_SearchData;
    s.m_nDLFUCount = 1;
    s.m_DLFUBlockedFigures.Insert(Sq("a1"));
    EXPECT_FALSE(CanBlackPawnUnblockListedFigure(*stuck));
}

TEST(BlockadePatterns, Cases) {
    TChessboard knight = Fen("7k/8/8/8/1p6/1Pp5/2P5/N6K w");
    EXPECT_EQ(CountBlockedWhitePieces(knight), 1);
    TChessboard open = Fen("7k/8/8/8/1p6/1P6/8/N6K w");
    EXPECT_EQ(CountBlockedWhitePieces(open), 0);
    TChessboard bishop = Fen("7k/8/8/8/8/1p6/1P6/B6K w");
    EXPECT_TRUE(IsWhiteBishopTrapped(bishop, Sq("a1")));
    TChessboard free = Fen("7k/8/8/8/8/8/8/B6K w");
    EXPECT_FALSE(IsWhiteBishopTrapped(free, Sq("a1")));
    TChessboard h1 = Fen("7k/8/8/8/8/6p1/6P1/K6B w");
    EXPECT_TRUE(IsWhiteBishopTrapped(h1, Sq("h1")));
    EXPECT_TRUE(IsWhiteOfficerBlockadingProtectedPawn(Fen("7k/8/8/8/8/p7/1p6/1R5K w")));
    TChessboard pawnBlock = Fen("7k/8/8/8/8/p7/1p6/1R5K w");
    pawnBlock.squares[Sq("b1")] = WHITE_PAWN;  // pawns and the king are no officers
    EXPECT_FALSE(IsWhiteOfficerBlockadingProtectedPawn(pawnBlock));
    EXPECT_FALSE(HasWhitePawnInRectangle(Fen("7k/8/8/8/8/8/8/K7 w"), 0, 0, 7, 7));
    EXPECT_TRUE(HasWhitePawnInRectangle(Fen("7k/8/8/8/8/8/3P4/K7 w"), 2, 1, 4, 3));
    EXPECT_FALSE(HasWhitePawnInRectangle(Fen("7k/8/8/8/8/8/3P1P2/K7 w"), 0, 2, 7, 7));
    EXPECT_FALSE(HasBlackPawnInFilesFromRank(Fen("7k/8/8/8/8/8/8/K7 w"), 0, 0, 7));
    EXPECT_TRUE(HasBlackPawnInFilesFromRank(Fen("7k/3p4/8/8/8/8/8/K7 w"), 3, 6, 3));
    EXPECT_FALSE(HasBlackBishopDiagonalNeighbour(Fen("7k/8/8/8/2q5/8/8/K7 w"), 3, 2));
    EXPECT_TRUE(HasBlackBishopDiagonalNeighbour(Fen("7k/8/8/8/2b5/8/8/K7 w"), 3, 2));
    EXPECT_TRUE(IsLoneWhitePawnWithoutCapture(Fen("7k/8/8/8/8/3P4/8/K7 w"), 3, 3));
    EXPECT_FALSE(IsLoneWhitePawnWithoutCapture(Fen("7k/8/8/8/4n3/3P4/8/K7 w"), 3, 3));
    EXPECT_FALSE(IsLoneWhitePawnWithoutCapture(Fen("7k/8/8/8/8/3PP3/8/K7 w"), 3, 3));
}

}  // namespace
