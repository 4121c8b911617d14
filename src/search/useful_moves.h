#pragma once
// How many black pieces still have a move that does not lose at once.
#include <cstdint>

#include "core/chessboard.h"

// Black's pieces other than pawns (the king included), examined from a1 to h8: a piece
// counts at its first move that the move maker prunes (255), or that leaves White without a
// mate in one and the moved piece not en prise. With White to move, White passes first on
// the next ply slot; after a pass out of check the piece that gave the check counts at once.
// Stops at 2. Moves are made on the next ply slots; the position is unchanged.
uint8_t CountBlackPiecesWithUsefulMove(TChessboard& position);
