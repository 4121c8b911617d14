#pragma once
// Line and king-zone tests at nodes: a pinned black piece on a rank, a safe queen check,
// a white piece reaching the black king's neighbourhood, and a piece on clear lines to its
// king and to a square. None changes the position.
#include <cstdint>

#include "core/chessboard.h"

// Walking along the square's rank towards the black king's file and on to the edge, the
// first piece met is a black piece pinned to its king that cannot move along the rank: its
// square; else 0 (also when the square is on the king's file).
uint8_t FindPinnedBlackPieceOnRankTowardKing(const TChessboard& position, uint8_t square);
// A white queen (not the one checking the black king on Black's move, none in a double
// check) has a check that Black cannot answer by taking it.
uint8_t CanWhiteQueenGiveSafeCheck(TChessboard& position);
// The piece on the square (a white one) reaches the squares around the black king.
uint8_t DoesWhitePieceReachBlackKingZone(const TChessboard& position, uint8_t square);
// The piece on p stands on a clear line to its own king and on a clear line to a.
uint8_t IsPieceOnClearLinesToOwnKingAndSquare(const TChessboard& position, uint8_t p, uint8_t a);
