#pragma once
// Move generation steps of the searches: White's moves one piece at a time, Black's legal
// moves in one call, the geometry test of a stored move, the rook filter of attacker lists
// and the ordering of White's moves.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// White in check: adds the check evasions to *pCount and answers false (the whole list is
// generated at once). Otherwise writes the moves of the first white piece on a square from
// *pNextSquare up that has any, sets *pCount to their number, *pNextSquare past its square
// and answers true; false (nothing changed) when no further piece has a move.
bool GenerateNextWhitePieceMoves(const TChessboard& position, TMove* moves, uint8_t* pCount,
                                 uint8_t* pNextSquare);
// Black's legal moves (check evasions in check; the pass in one-colour play), filtered.
uint8_t GenerateLegalBlackMoves(TChessboard& position, TMove* moves);
// The stored move still fits the placement (piece geometry and the squares between; the
// castling squares; en passant from the last move). Rights and attacks are not looked at.
bool IsMoveGeometryValid(const TChessboard& position, TMove move);

// Scores every move by the position after it (checks first, then mate threats, quiet
// moves, pieces left en prise and moves the make-move refuses last), stores the score in
// the ordering byte and sorts ascending by it read as signed. Returns the number of moves
// the make-move accepted. Uses the next ply slot.
uint8_t ScoreAndSortWhiteMoves(TChessboard& position, uint8_t count, TMove* moves);
