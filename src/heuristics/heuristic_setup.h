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
// The men that stay on their squares in a custom type of precalculated data, scanned a1
// to h8: every white man except the queens (the white king included), every black man
// except the king and the pawns, and every black pawn on rank 2 or with only fixed squares
// below it on its file down to rank 2. Such a fixed black pawn also goes to the second
// list (White may take it) unless an unpinned black officer guards its square, directly
// or through a chain of black pawns guarding each other, or a black pawn stands right
// above it on a square a black officer guards.
void CollectCustomTypeFixedSquares(const TChessboard& position, CSquareSet& fixedSquares,
                                   CSquareSet& capturableSquares);
// Every white man other than the queens (and other than the pawns while White has no
// queen) stands below the seventh rank with a black pawn right in front of it and cannot
// move anywhere.
bool AreWhiteMenBlockedExceptQueen(const TChessboard& position);
// A white rook or queen stands next to the black king on its file or rank and Black cannot
// take it.
bool IsWhiteHeavyPieceSafelyBesideBlackKing(TChessboard& position);
