#pragma once
// White's moves that give check, found in one pass over the board by geometry: direct
// checks piece by piece, discovered checks, checking promotions, en passant captures that
// check or open a line, and castling whose rook checks. Pseudo-legal: a pinned piece's
// moves are left to the legality filter or the make-move. The search's last White ply
// takes its moves from here.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Writes the moves from the first entry of the array (from, to, kind; score untouched)
// and returns their number. The array must hold 256 moves.
uint8_t GenerateWhiteCheckingMoves(const TChessboard& position, TMove* moves);

// The squares a knight on (file, rank) reaches in one jump and from which it attacks the
// king on (kingFile, kingRank), in the order the checking-move generators try them (at most
// two; squares off the board included: the caller tests them). Returns how many.
int ListKnightCheckSquares(int file, int rank, int kingFile, int kingRank, int (*squares)[2]);
