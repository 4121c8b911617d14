#pragma once
// Generators for single pawns of the short sub-searches.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The legal answers of the white pawn on (file, rank) to a check of the white king:
// nothing in double check; the capture of the checker (four promotions on the 8th rank);
// the push or double step onto the line between a slider checker and the king; the en
// passant capture of a checking pawn that has just made its double step. Each only when
// the pawn's pin allows it. Returns the count.
uint8_t GenerateWhitePawnCheckEvasions(const TChessboard& position, int8_t file, int8_t rank, TMove* moves);
