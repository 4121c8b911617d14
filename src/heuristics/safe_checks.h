#pragma once
// Whether a white piece has a check that Black cannot answer by taking the checking piece.
#include <cstdint>

#include "core/chessboard.h"

// White to move: the white piece on the square has a legal move that checks the black king
// and after which Black cannot take the piece on its new square. With Black to move and not
// in check the question is asked as after a Black pass; with Black in check: false.
bool HasSafeCheckingMoveForWhitePiece(TChessboard& position, uint8_t square, uint8_t unused);
