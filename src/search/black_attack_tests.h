#pragma once
// Yes/no tests by piece kind: a black piece of that kind can take on the square (the
// first piece on one of its lines, a knight a jump away) without leaving a pin line.
#include <cstdint>

#include "core/chessboard.h"

bool IsSquareAttackedByUnpinnedBlackKnight(const TChessboard& position, int8_t file, int8_t rank);
bool IsSquareAttackedByUnpinnedBlackBishop(const TChessboard& position, int8_t file, int8_t rank);
bool IsSquareAttackedByUnpinnedBlackRook(const TChessboard& position, int8_t file, int8_t rank);
bool IsSquareAttackedByUnpinnedBlackQueen(const TChessboard& position, int8_t file, int8_t rank);
