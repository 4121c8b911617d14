#pragma once
// White moves that bring a white piece to attack a square.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// White moves (the king's included) after which a white piece other than the one on the
// square attacks it; moves of pinned pieces only when pin-safe. Returns their number.
uint8_t GenerateWhiteMovesAttackingSquare(TChessboard& position, uint8_t square, TMove* moves);
