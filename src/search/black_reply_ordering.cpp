#include "search/black_reply_ordering.h"

#include "core/chessboard.h"
#include "search/legal_filters.h"

// Minimal form: every legal reply in generation order; illegal replies are dropped here and
// the replies the move maker prunes are left for the node, which counts them against White.
int OrderBlackRepliesVerified(TChessboard& position, uint8_t count, TMove* replies) {
    return FilterLegalBlackMoves(position, replies, count);
}

// Minimal form: as OrderBlackRepliesVerified.
int OrderBlackRepliesVerifiedLog(TChessboard& position, uint8_t count, TMove* replies) {
    return FilterLegalBlackMoves(position, replies, count);
}

// Minimal form: every reply in generation order (the caller makes them with the legality test).
int OrderBlackRepliesShortUnverified(TChessboard& position, uint8_t count, TMove* replies) {
    (void)position, (void)replies;
    return count;
}
