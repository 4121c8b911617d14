#pragma once
// Small geometric tests on squares and lines; none of them changes the position.
// IsSquareBetween, IsOnPinLineToBlackKing and IsMoveAlongDirection live in search/lines.h.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// a - p and a - q (as signed bytes) are both multiples of 9, or both multiples of 7.
bool IsSquareOnKeyDiagonal(uint8_t a, uint16_t packedPair);
// b shares a line with the move's to-square, the squares between are empty, and the first
// piece beyond b (away from the to-square) is a black slider of that line's kind.
bool IsSquareOnBlackLineBeyond(const TChessboard& position, TMove move, uint8_t b);
// The move's to-square (not holding a black piece) is crossed by the lines of black
// sliders from at least two directions that are not one line through it.
bool IsOnCrossingOfBlackLines(const TChessboard& position, TMove move);
// A piece on s (on the black king's file or rank) reaches t via a square X on a diagonal
// of the black king: along the rank (file) to X, then along the diagonal to t, both clear.
bool CanPieceReachSquareViaKingDiagonal(const TChessboard& position, uint8_t s, uint8_t t);
// The white pin of a black knight or bishop (rook or knight) on the key line of the search
// context: out[0] the pinning rook (bishop), out[1] 0; or the key rook with out[1] = 1 when
// the black king has just left its line; out = {255, 0} for none.
uint8_t* FindImmobilisingWhitePinOnLine(TChessboard& position, uint8_t* out);
// The first white piece on the diagonals from the square (down-left, up-left, down-right,
// up-right), passing over everything else; 255 when none.
uint8_t FindWhitePieceOnDiagonals(const TChessboard& position, uint8_t square);
