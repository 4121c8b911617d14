#pragma once
// White pieces that can never take part: bishops behind frozen pawns, confined rooks.
#include <cstdint>

#include "core/chessboard.h"

// A white pawn whose square above holds a black piece and neither square diagonally above
// holds one: it can never move.
bool IsFrozenWhitePawn(const TChessboard& position, uint8_t square);
// The white bishop on the square can never leave the corner region walled by frozen white
// pawns. The position is restored.
bool IsWhiteBishopTrapped(TChessboard& position, uint8_t square);
// The white rook on the square is shut in on all four sides.
bool IsWhiteRookConfined(TChessboard& position, uint8_t square);
