#pragma once
// Interposers of a square and the black king's moves, for the check evasions and the
// black move generator.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The white pieces other than the king that can move onto the empty square, as (file,
// rank) byte pairs of their squares, pins not tested: the pawn below (or two below onto
// the 4th rank over an empty square), the knights (the cached ones when the piece cache is
// valid), then the sliders (cached queen, rooks, bishops; or the first piece on the
// diagonals up-right, down-right, up-left, down-left and the lines down, up, left, right).
// Returns the number of pairs.
uint8_t ListWhiteInterposersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pairs);
// The black mirror, always scanning.
uint8_t ListBlackInterposersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pairs);

// The black king's steps in the order down, down-left, down-right, up, up-left, up-right,
// left, right onto squares without a black piece, then from e8 castling e8-g8 and e8-c8
// under the same rules as White's. Returns the count.
uint8_t GenerateBlackKingMoves(const TChessboard& position, int8_t file, int8_t rank, TMove* moves);
