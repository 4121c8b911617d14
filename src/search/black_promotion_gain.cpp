#include "search/black_promotion_gain.h"

#include "core/chessboard.h"
#include "search/promotion_rating.h"

uint8_t GetBestSafeBlackPromotionGain(TChessboard& b) {
    uint8_t best = 0;
    for (int f = 0; f < 8; ++f) {
        const uint8_t s = MakeSquare(f, 1);
        if (b.squares[s] != BLACK_PAWN) continue;
        uint8_t c = 0;
        for (int tf = f - 1; tf <= f + 1; tf += 2) {
            if (tf < 0 || tf > 7) continue;
            const uint8_t t = b.squares[MakeSquare(tf, 0)];
            if (!(t & COLOR_WHITE)) continue;
            const uint8_t gain = RateBlackPromotion(b, int8_t(f), 1, int8_t(tf), 0).m_bSafe
                                     ? uint8_t(8 + PieceCaptureWeight[t & KIND_MASK])
                                     : 0;
            if (gain > c) c = gain;
        }
        if (c < 8 && !b.squares[MakeSquare(f, 0)] && RateBlackPromotion(b, int8_t(f), 1, int8_t(f), 0).m_bSafe) c = 8;
        if (c > best) best = c;
    }
    return best;
}
