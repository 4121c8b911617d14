#pragma once
// White king moves for the move trials and the position core.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The white king's steps from (file, rank) onto squares without a white piece, in the
// order down, down-left, down-right, up, up-left, up-right, left, right (steps onto
// attacked squares included); then from e1, when White is not in check, e1-g1 and e1-c1
// when the rook stands on its square, the squares between are empty, king and rook stood
// there in the root position too and no move of the line ended on either square, and the
// king's crossing and arrival squares are not attacked by Black. Returns the count.
uint8_t GenerateWhiteKingMoves(const TChessboard& position, int8_t file, int8_t rank, TMove* moves);
