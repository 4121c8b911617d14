#pragma once
// White's moves that end on one given square. The scanning and the cached generators are
// pseudo-legal (no pin or check test) and differ only in where they find White's officers:
// by walking the rays from the target, or from the piece-square cache (callers take the
// cached one while the cache is valid). The captures generator honours checks and pins.
// All three write from, to and kind (the ordering byte is left as the buffer held it),
// allocate nothing and leave the position as it was. Buffers need room for 32 moves.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Pawn captures onto the target (its content is not read; a move onto the 8th rank is
// written as the promotions queen, knight, rook, bishop), en passant onto the square behind
// a black pawn on the target that has just double-stepped, knights by ascending square,
// the diagonals (up-right, down-right, down-left, up-left) and straight lines (right, left,
// up, down) to their first piece, and the king last.
uint8_t GenerateWhiteMovesOntoSquare(const TChessboard& position, TMove* moves, uint8_t target);
// The same from the piece-square cache: pawns and en passant as above, then the cached
// knights, the queen, the rooks and the bishops, and the king. Pieces beyond the cache
// (a third knight, a second queen) are not seen.
uint8_t GenerateWhiteMovesOntoSquareCached(const TChessboard& position, TMove* moves, uint8_t target);
// White's legal captures on the target, en passant excluded: in check from another square
// (or in double check) only the king's capture onto an uncovered square; otherwise the
// unpinned attackers, a pawn's capture onto the 8th rank written once with the knight kind.
uint8_t GenerateWhiteCapturesOntoSquare(TChessboard& position, uint8_t target, TMove* moves);
