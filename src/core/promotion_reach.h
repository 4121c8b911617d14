#pragma once
// Node tests of the short searches about the piece a white pawn promotes to: can it reach
// a target square from the promotion square, and which promotions do.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// True when (toFile, toRank) is a knight jump from (fromFile, fromRank), or the two squares
// share a file, rank or diagonal and every square strictly between them is empty once the
// square (emptiedFile, emptiedRank) is counted empty. False for squares on no common line.
bool CanQueenOrKnightReachWithSquareEmptied(const TChessboard& position, int emptiedFile, int emptiedRank,
                                            int fromFile, int fromRank, int toFile, int toRank);

// Writes the promotions of the pawn on (pawnFile, pawnRank) onto (promotionFile,
// promotionRank) whose new piece reaches the target: a knight for a knight jump; along a
// clear file or rank (the pawn's square counted empty) a queen then a rook; along a clear
// diagonal a queen then a bishop. Only from, to and kind are written. Returns 0, 1 or 2.
uint8_t MakePromotionMoveReaching(const TChessboard& position, int pawnFile, int pawnRank, int promotionFile,
                                  int promotionRank, int targetFile, int targetRank, TMove* out);
