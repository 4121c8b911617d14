#pragma once
// Whether a black line piece has a first step at all.
#include <cstdint>

#include "core/chessboard.h"

// A target among (f-1, r), (f+1, r), (f, r-1), (f, r+1) is on the board, holds no black
// piece, and the step there is pin-safe.
bool CanBlackPieceStepStraight(const TChessboard& position, int8_t file, int8_t rank);
// The same over the four diagonal neighbours.
bool CanBlackPieceStepDiagonally(const TChessboard& position, int8_t file, int8_t rank);
