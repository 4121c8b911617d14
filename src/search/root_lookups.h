#pragma once
// The first position of a line, and the sea-snake heuristic's lookups of the problem's
// watched figures and admitted root moves. (The colour-swapping mirror of a position is in
// core/mirror_board.h.)
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Follows the parent links to the position without a parent (the position itself when it
// has none).
const TChessboard& GetRootPosition(const TChessboard& position);
TChessboard& GetRootPosition(TChessboard& position);
// Appends to `list` (24 bytes: up to 23 squares, the count in byte 23) the current squares
// of the sea-snake figures: each root square of the problem's set traced along the line
// (before the last move when the problem admits only some moves); captured figures and
// squares already listed are left out.
void ListSeaSnakeFigureSquares(const TChessboard& position, uint8_t* list);
// The problem admits the move for the sea-snake heuristic: its move set is empty or holds
// the move (from square in the low byte, to in the next, kind in the third).
bool IsSeaSnakeMove(const TChessboard& position, uint32_t move);
