// Every predicate of the checks, the king zone, pawns, one-colour play and the reply
// ordering leaves the position byte for byte as it found it, on every square of the corpus.
#include <gtest/gtest.h>

#include "core/position_corpus.h"
#include "search/black_king_zone.h"
#include "search/black_mobility.h"
#include "search/black_pawn_predicates.h"
#include "search/black_promotion_gain.h"
#include "search/blockade_patterns.h"
#include "search/check_giving.h"
#include "search/king_line_tests.h"
#include "search/one_colour_play.h"
#include "search/predicate_test_util.h"
#include "search/reply_ordering_predicates.h"
#include "search/white_move_checks.h"
#include "search/white_pawn_predicates.h"
#include "search/white_figure_confinement.h"

namespace {

TEST(PositionPredicates2, LeaveThePositionUnchanged) {
    static corpus::TPositionCorpus c(4, 25, 400, 8080);
    for (TChessboard* p : c.m_vPositions) {
        TChessboard& b = *p;
        const TChessboard before = b;
        CanWhiteGiveCheck(b), CanBlackGiveCheck(b), CanBlackPieceGiveCheck(b);
        GetBestSafeBlackPromotionGain(b), HasWhitePawnSafePromotion(b), HasUnstoppableWhitePawn(b);
        HasWhitePromotionMove(b), CountBlockedWhitePieces(b), CanSomeBlackPawnCaptureLegally(b);
        CanWhiteQueenGiveSafeCheck(b), IsDefendedBlackPawnMobile(b), CountPinSafeMobileWhitePawns(b);
        AreBlackPawnsFitForOneColourPlay(b, 0), AreWhiteKnightsNeededAroundBlackKing(b);
        AreWhiteKnightsSoleGuardsNearBlackKing(b), IsWhiteOfficerBlockadingProtectedPawn(b);
        for (int s = 0; s < 64; ++s) {
            const uint8_t sq = uint8_t(s);
            const int8_t f = int8_t(FileOf(sq)), r = int8_t(RankOf(sq));
            CountFreeSquaresAroundSquareWithoutBlackKing(b, f, r);
            CountFreeSquaresAroundSquareWithPieceLifted(b, f, r, sq);
            IsWhitePieceNearBlackKingZone(b, f, r), DoesWhitePieceReachBlackKingZone(b, sq);
            CanBlackPieceOnSquareMove(b, f, r), CanBlackPieceTakeSeventhRankPawn(b, sq);
            CanBlackPieceStopPromotion(b, sq), FindPinnedBlackPieceOnRankTowardKing(b, sq);
            DoesWhiteKingMoveReleaseBlackPawn(b, sq), RateBlackPromotionOnFile(b, f, 1);
            CanWhitePawnPromoteSafely(b, f, r), CannotBlackPawnPromote(b, sq, 1);
            if (b.squares[s] == BLACK_PAWN) CanBlackPawnMove(b, sq);
            if (b.squares[s] == WHITE_BISHOP) IsWhiteBishopTrapped(b, sq);
            if (b.squares[s] == BLACK_BISHOP) IsBlackBishopSeparatedFromKing(b, sq);
            TMove list[8];
            ListWhiteKingMovesDiscoveringAttack(b, f, r, list);
            ASSERT_TRUE(predicates_test::SameRecord(b, before)) << corpus::PeerFen(b) << " square " << s;
        }
        if (corpus::IsWhiteToMove(b))
            for (TMove m : corpus::LegalMoves(b, true)) {
                DoesWhiteMoveGiveCheck(b, m);
                DoesWhiteMovePinBlackPiece(b, m, b.GetBlackKingSquare() ^ 1, b.GetBlackKingSquare() ^ 9);
            }
        ASSERT_TRUE(predicates_test::SameRecord(b, before)) << corpus::PeerFen(b);
    }
}

}  // namespace
