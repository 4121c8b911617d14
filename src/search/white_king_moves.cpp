#include "search/white_king_moves.h"

#include "core/movegen.h"

uint8_t GenerateWhiteKingMoves(const TChessboard& position, int8_t file, int8_t rank, TMove* moves) {
    return movegen_detail::GenerateKingMoves<true>(position, file, rank, moves);
}
