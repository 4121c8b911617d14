#pragma once
// Position tests of the heuristic selection that the make-moves use to keep the
// heuristic state of a line.
#include <cstdint>

struct TChessboard;
struct CSquareSet;

// White has no queen and no rook, at most one bishop or knight and at least one pawn,
// and fewer than two black units stand next to the black king (in a corner: none).
bool IsPawnEndingWithFreeBlackKing(const TChessboard& position);
// Black pawns at most two files and two ranks from the black king.
int CountBlackPawnsNearBlackKing(const TChessboard& position);
// The squares of the single-queen-mate pattern: fixed pieces and the pawn structure.
void FillSingleQueenMateSquares(const TChessboard& position, CSquareSet& fixedSquares, CSquareSet& pawnSquares);
