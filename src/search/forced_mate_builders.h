#pragma once
// Builders of White's short move lists in the forced-mate search. Each takes the position
// (White to move), the number of moves already in the list and the list, appends its own
// moves in the order it finds them (never a move the list already holds, never beyond
// MOVE_LIST_CAPACITY) and returns the new count. The position is left as it was; trial
// moves are made on the next ply slots of its search context.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Queen promotions of the pawns on the 7th rank (advance, then the captures towards the a-
// and the h-file), legal by pins and check, unless an unpinned black queen with fewer than
// three moves covers the promotion square.
uint8_t AddWhitePromotionMoves(TChessboard& position, uint8_t count, TMove* moves);
// Safe 6th-to-7th-rank pawn moves after which a promotion would check along an open line
// on a square Black cannot take.
uint8_t AddWhitePawnMovesFromSixthRank(TChessboard& position, uint8_t count, TMove* moves);
// White in check: the legal evasions that check, or after which (Black passing) a pawn on
// the 7th rank has a safe checking promotion.
uint8_t AddCheckingOrThreateningWhiteEvasions(TChessboard& position, uint8_t count, TMove* moves);
// The rear piece of a battery aimed at the black king, when Black can take it: its moves
// back along the battery line to the squares Black cannot take.
uint8_t AddBatteryRearPieceMoves(TChessboard& position, uint8_t count, TMove* moves);

// White to move (normally after a Black pass): the pawn on (pawnFile, pawnRank) promoting
// on (toFile, toRank) gives check along an open line on a square that Black cannot take,
// without exposing the white king; in check only a capture of the checker counts.
bool IsSafeCheckingPromotion(TChessboard& position, int8_t pawnFile, int8_t pawnRank, int8_t toFile, int8_t toRank);
