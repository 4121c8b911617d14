#include "search/king_return.h"

uint8_t ListWhiteMovesAgainstKingReturn(TChessboard& position, TMove* moves) {
    // Minimal form: the sub-search is not built yet; it lists no move, so the callers see
    // no such White move.
    (void)position;
    (void)moves;
    return 0;
}
