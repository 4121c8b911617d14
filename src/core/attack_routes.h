#pragma once
// One-move attack routes for White: can White, with one move, bring a piece to attack a
// target square T, either with the moved piece itself or by opening the line of a white
// slider standing behind the moved piece? Read-only tests for the move ordering and the
// heuristics; they allocate nothing.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The most entries ListWhiteMovesAttackingSquare writes; callers reserve this many.
inline constexpr uint8_t MAX_ATTACK_ROUTE_MOVES = 248;

// True at the first route found. The position is unchanged on return.
bool CanWhiteAttackSquareInOneMove(TChessboard& position, int8_t file, int8_t rank);

// The first move of every route, in the order the routes are found (a move may appear
// twice when two routes find it); promotions carry their kind, castling is the king's move.
// The score byte of entries is left as the buffer held it, except for moves copied from
// the piece-move generator. Returns the count, at most MAX_ATTACK_ROUTE_MOVES.
uint8_t ListWhiteMovesAttackingSquare(TChessboard& position, int8_t file, int8_t rank, TMove* out);

// A white king, a white pawn or a black pawn stands in front of the square (toward rank 8,
// up to the seventh rank) on its file or a neighbouring one. Always false on the seventh
// and eighth ranks.
bool HasPawnOrWhiteKingAhead(const TChessboard& position, int8_t file, int8_t rank);
