#include "search/promotion_rating.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/lines.h"
#include "core/position_snapshot.h"

TPromotionRating RateBlackPromotion(TChessboard& b, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
    const TPromotionRating unsafe = {0, 0};
    const uint8_t from = MakeSquare(ff, fr), to = MakeSquare(tf, tr);
    const uint8_t checker = b.blackKingChecker;
    if (checker != NO_SQUARE && checker != to) return unsafe;
    if (!IsBlackMovePinSafe(b, from, to)) return unsafe;
    CPositionSnapshot keep(b);
    LiftPiece(b, from);
    uint8_t attacker;
    if (FindUnpinnedWhiteNonKingAttackerOfSquare(b, tf, tr, &attacker)) return unsafe;
    const bool kingNext = AbsOf(b.whiteKingFile - tf) <= 1 && AbsOf(b.whiteKingRank - tr) <= 1;
    if (kingNext && !IsSquareAttackedByBlack(b, tf, tr)) return unsafe;
    return {1, 8};
}
