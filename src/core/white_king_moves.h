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

// The white king's steps onto squares without a white piece that leave the line joining it
// to the black king (their file or rank when they share one, else their diagonal), in the
// order down, down-left, down-right, up, up-left, up-right, left, right: the king moves
// that can uncover a check. Returns the count.
uint8_t GenerateWhiteKingMovesOffBlackKingLines(const TChessboard& position, int8_t file, int8_t rank, TMove* moves);
