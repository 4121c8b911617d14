#pragma once
// Castling and en passant rights, derived from the line of play: a position carries no
// castling flags and no en passant square of its own.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// The side (bWhite) keeps its castling right on the wing (bKingSide): king and rook stand
// on their home squares here and in the root position of the search, and no move of the
// line from the root ended on either square. Checks and the squares between are not
// looked at.
bool HasCastlingRight(const TChessboard& position, bool bWhite, bool bKingSide);
// 1 when the position is fully described by its placement and side to move: no castling
// right and no en passant capture (0 in one-colour play).
uint8_t HasNoCastlingOrEnPassantRights(const TChessboard& position);
// The side to move can take en passant the pawn whose double step made the position: one
// of its pawns stands beside it and its king is not in check, or only from that pawn. Pins
// are not looked at. False for a position without parent.
bool CanTakeEnPassantAfterLastMove(const TChessboard& position);
// The side to move is about to play the pawn double step: the squares of the enemy pawns
// that could then take it en passant (left first), their count as the result.
uint8_t ListEnPassantCapturersOfDoubleStep(const TChessboard& position, TMove move, uint8_t* squares);
