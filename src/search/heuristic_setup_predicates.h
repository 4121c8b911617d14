#pragma once
// Static tests that the selection of special heuristics and the root solve ask before they
// switch a heuristic on or exchange one for another.
#include <cstdint>

#include "core/chessboard.h"

// Squares next to (file, rank) on the board that White attacks, occupied or not (0-8).
uint8_t CountWhiteAttackedSquaresAround(const TChessboard& position, int8_t file, int8_t rank);
// White pawns with no pawn directly in front, or with a black piece to take diagonally.
uint8_t CountMobileWhitePawns(const TChessboard& position);
// The white bishop, rook or queen on the square pins to the black king a black piece that
// cannot move along that line (a rook or knight on a diagonal, a bishop or knight on a rank
// or file, or a marked pawn), with no other piece between.
bool DoesWhiteLinePiecePinStuckBlackPiece(const TChessboard& position, uint8_t square);
// The sweeping-white-rook heuristic fits: a long problem, White's pawns all stuck, one free
// white rook with the way down its file to an uncovered first rank, black pawns on the
// board, an otherwise empty first rank and at most one black piece with a useful move.
bool IsSweepingWhiteRookApplicable(TChessboard& position);
// With queen and bishop as White's only officers, exchanges keep-king-on-the-edge for
// assert-black-king-surrounded in Heur (HeurParams recomputed); true when it did.
bool AssertSurroundedKingForQueenAndBishop(TChessboard& position);
