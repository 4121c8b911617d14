#include "search/black_promotion_gain.h"

#include "core/chessboard.h"

uint8_t GetBestSafeBlackPromotionGain(TChessboard& position) {
    // Minimal form: the promotion rating it builds on is not written yet, so no gain is
    // reported; White's move ordering then ignores Black's promotion threats (the order
    // changes, never a search result).
    (void)position;
    return 0;
}
