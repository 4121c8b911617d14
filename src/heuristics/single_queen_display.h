#pragma once
// The single-queen-mate marking of a position for the board display: White mates with one
// queen (present, or won by a promotion) while every black piece is blocked for good. The
// painter marks the record it looks up in the precalculated data as the search would.
struct TChessboard;

// Sets SH_SINGLEQUEENMATE in the position's Heur (and the pattern fields of its context)
// when the pattern holds; true when the bit is on.
bool DetectSingleQueenMateForDisplay(TChessboard& position);
// White can reach the pattern: a queen now or a safe promotion, and then every black piece
// blocked. The position is as it was on return.
bool IsSingleQueenMateReachable(TChessboard& position);
// The first part of that test: Black has two officers or more, and White has one queen, a
// seventh- or sixth-rank pawn that promotes safely, or only a king and one pawn.
bool HasSingleQueenRoute(TChessboard& position);
