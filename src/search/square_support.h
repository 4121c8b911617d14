#pragma once
// Whether White defends or can support a square.
#include <cstdint>

#include "core/chessboard.h"

// A white pawn, a white knight, or the white queen or rooks (the cached ones while the
// cache is valid) attack the square. Bishops and the king are not counted.
bool IsSquareDefendedByWhite(const TChessboard& position, int8_t file, int8_t rank);
// White can bring support to the square (see CanWhiteSupportSquareNearKing). `list` may
// be null.
bool CanWhiteSupportSquare(TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
