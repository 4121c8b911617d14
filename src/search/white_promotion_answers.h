#pragma once
// White's answers to a black pawn's step towards promotion.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// White's answers to the black pawn's step from s1 to s2, each graded in its ordering byte
// (0 sound, 1 weak, 2 check only), sorted by grade. Returns their number.
uint8_t ListWhiteAnswersToBlackPromotion(TChessboard& position, uint8_t s1, uint8_t s2, TMove* answers);
// Orders the moves by their ordering byte, unsigned, smallest first (not stable).
void SortMovesByOrderingByteAscending(TMove* moves, uint8_t count);
