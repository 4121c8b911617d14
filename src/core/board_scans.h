#pragma once
// Small scans of a position for the board display and for the generator of precalculated
// data. TChessboard::IsRecordSane is a member (board_scans.cpp).
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The square of the one pawn on its promotion square (a black pawn on a1-h1 is looked for
// first, then a white pawn on a8-h8); 64 when there are several, 255 when there is none.
uint8_t FindPawnOnPromotionSquare(const uint8_t* squares);

// Black men on the up to eight squares around the black king.
int CountBlackMenAroundBlackKing(const TChessboard& position);

// The squares the white king can walk to, collected from (file, rank) into region:
// map[t] >= 1 lets the walk into t, -1 lets it in only when every black pawn that guards t
// (on t + 7 and t + 9) stands on a square of path[0..depth], any other value keeps it out.
// path needs 64 entries; start with the king's square and depth 0.
void CollectWhiteKingRegion(const TChessboard& position, CSquareSet& region, int file, int rank,
                            const int8_t* map, uint8_t* path, int depth);
