#pragma once
// Whether White can bring a piece to a square near its king.
#include <cstdint>

#include "core/chessboard.h"

// Some white piece can move to (file, rank) (whatever stands there now): the king to a
// square Black does not attack, a pawn by a step, double step or capture, any other piece
// along a clear line or by a jump, each under the pin rule. `flag` is reserved (callers
// pass 0).
bool CanWhiteSupportSquareNearKing(TChessboard& position, int8_t file, int8_t rank, uint8_t flag);
