#pragma once
// Pattern tests behind particular special heuristics. None of them changes the position.
#include <cstdint>

#include "core/chessboard.h"

// The first black rook is safe from forks and skewers of White's minor pieces: not next to
// the black king or on its diagonals, not attacked, not on a knight-fork distance from the
// king while White has a knight, and no bishop battery through the king.
bool IsBlackRookSecureAgainstMinorPieces(const TChessboard& position);
// The square is where a figure that the dont-let-figure-unblock heuristic keeps in place
// could step (bishop: diagonally, rook: orthogonally, queen: either) or jump (knight).
bool IsSquareNextToDLFUFigure(const TChessboard& position, uint8_t square);
// Keep-king-on-the-edge is to be replaced by assert-black-king-surrounded: White has the
// material to build a net and the black king, lifted, has fewer than three free squares
// (false for the patterns in which White's pieces cannot close the net).
bool ShouldAssertBlackKingSurrounded(TChessboard& position);
// The black king has just stepped from an inner square and the position matches one of
// the two patterns in which Black's edge-first defences are tried first.
bool IsEdgeFirstDefencePattern(TChessboard& position);
