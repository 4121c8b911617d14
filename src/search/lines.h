#pragma once
// Line and pin predicates of the search that the position core builds on: black ray
// probes, the strict-betweenness test, the pin-safe move rule and the en passant
// exposure tests. None of them changes the position on return.
#include <cstdint>

#include "core/attacks.h"
#include "core/chessboard.h"

// From (file + fileStep, rank + rankStep) on, the first occupied square holds a black rook
// or queen (a black bishop or queen); false at another piece or at the edge.
bool IsBlackStraightSliderOnRay(const uint8_t* squares, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep);
bool IsBlackDiagonalSliderOnRay(const uint8_t* squares, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep);

// Square a lies strictly between b and c on the rank, file or diagonal that joins them;
// false when b and c share no line.
bool IsSquareBetween(uint8_t a, uint8_t b, uint8_t c);

// The move of the black (white) piece on `from` to `to` cannot expose its own king: the
// piece is off the king's lines, or on an edge square the line leaves the board behind,
// or it moves along the line, or it is not pinned.
inline bool IsBlackMovePinSafe(const TChessboard& position, uint8_t from, uint8_t to) {
    return IsMoveFreeOfPin<false>(position, from, to);
}
inline bool IsWhiteMovePinSafe(const TChessboard& position, uint8_t from, uint8_t to) {
    return IsMoveFreeOfPin<true>(position, from, to);
}

// A black pawn's en passant capture (from the 4th rank onto the 3rd) exposes the black
// king through the captured pawn's square: along the diagonal through that square, or,
// with the king on the 4th rank, along the rank once both pawns are gone. The capturing
// pawn's own pin is not part of it. The White twin: from the 5th rank, king on the 5th.
bool DoesBlackEnPassantCaptureExposeKing(TChessboard& position, TMove move);
bool DoesWhiteEnPassantCaptureExposeKing(TChessboard& position, TMove move);

// A black piece standing on the square would be pinned to the black king: the square
// shares a line with the king, the squares between are empty and the first piece beyond
// is a white slider of that line's kind. What stands on the square does not matter.
bool IsSquareOnBlackKingPinLine(const TChessboard& position, uint8_t square);
