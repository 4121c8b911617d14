#include "search/useful_moves.h"

#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "search/gain_predicates.h"

uint8_t CountBlackPiecesWithUsefulMove(TChessboard& position) {
    TChessboard* b = &position;
    if (position.IsWhiteToMove()) {
        b = CopyToNextPlySlot(position);
        if (!b) return 0;
        b->MakeWhiteNullMove();
    }
    uint8_t count = 0;
    uint8_t counted = NO_SQUARE;
    if (b->lastMove.from == b->lastMove.to && b->parent && b->parent->whiteKingChecker < 64 &&
        (b->squares[b->parent->whiteKingChecker] & COLOR_BLACK)) {
        counted = b->parent->whiteKingChecker;
        ++count;
    }
    TMove moves[64];
    for (int sq = 0; sq < 64 && count < 2; ++sq) {
        const uint8_t code = b->squares[sq];
        if (!(code & COLOR_BLACK) || (code & KIND_MASK) == KIND_PAWN || sq == counted) continue;
        const uint8_t n = GenerateBlackPieceMoves(*b, uint8_t(sq), moves);
        for (int i = 0; i < n; ++i) {
            TChessboard* child = CopyToNextPlySlot(*b);
            if (!child) return count;
            const uint8_t made = MakeBlackMove(*child, moves[i]);
            if (made == MOVE_REFUSED) continue;
            if (made == MOVE_PRUNED || (!WhiteHasMateInOne(*child) && !IsLastMovedPieceEnPrise(*child))) {
                ++count;
                break;
            }
        }
    }
    return count;
}
