#include "core/interposers.h"

#include "core/evasions.h"
#include "core/movegen.h"

uint8_t ListWhiteInterposersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pairs) {
    return evasions_detail::ListPiecesReachingSquare<true, false>(position, file, rank, pairs);
}

uint8_t ListBlackInterposersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pairs) {
    return evasions_detail::ListPiecesReachingSquare<false, false>(position, file, rank, pairs);
}

uint8_t GenerateBlackKingMoves(const TChessboard& position, int8_t file, int8_t rank, TMove* moves) {
    return movegen_detail::GenerateKingMoves<false>(position, file, rank, moves);
}
