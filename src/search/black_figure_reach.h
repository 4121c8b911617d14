#pragma once
// Whether a black piece can come to bear on a square with one move.
#include <cstdint>

#include "core/chessboard.h"

// The black piece on `from`, with one pin-safe move, lands on `target` or on a square from
// which it attacks `target`.
bool CanBlackPieceMoveFromTo(TChessboard& position, uint8_t from, uint8_t target);
