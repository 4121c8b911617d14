#pragma once
// White moves against the black king's return: checking candidates after which Black's
// answer that takes the moved piece back to its previous square repeats the line.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Lists such White moves; returns their number.
uint8_t ListWhiteMovesAgainstKingReturn(TChessboard& position, TMove* moves);
