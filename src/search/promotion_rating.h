#pragma once
// Whether a black pawn's promotion move is safe now.
#include <cstdint>

#include "core/chessboard.h"

struct TPromotionRating {
    uint8_t m_bSafe;
    uint8_t m_chGain;  // 8 when safe, else 0
};

// The black pawn on (fromFile, fromRank) promotes on (toFile, toRank): unsafe when Black is
// in check and the move does not take the checker (always in double check), or when it is
// not pin-safe; else unsafe when, with the pawn lifted, an unpinned white piece other than
// the king attacks the promotion square, or the white king stands next to it and Black does
// not defend it. The position is restored.
TPromotionRating RateBlackPromotion(TChessboard& position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                    int8_t toRank);
