#pragma once
// Legal-move filters: remove in place the moves of a pseudo-legal list that are illegal in
// the position, deciding each move statically (no move is made). The kept moves stay at
// the front in their order; entries beyond the new count are left as they were.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Black to move. Lifts the black king for the tests of its moves in check and puts it back.
uint8_t FilterLegalBlackMoves(TChessboard& position, TMove* moves, uint8_t count);
// White to move. Under the single-queen-mate heuristic a king step from a frozen square
// is dropped as well.
uint8_t FilterLegalWhiteMoves(TChessboard& position, TMove* moves, uint8_t count);
// Only the moves of pinned white pieces are removed (the full filter under the
// single-queen-mate heuristic).
uint8_t FilterPinnedWhiteMoves(TChessboard& position, TMove* moves, uint8_t count);
