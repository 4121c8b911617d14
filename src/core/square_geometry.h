#pragma once
// The geometry of two squares that the predicates share: king distance, touching squares,
// common lines and the edge.
#include <cstdint>

#include "core/attacks.h"
#include "core/chessboard.h"

// KingDistance lives beside AbsOf in core/attacks.h.

// Two different squares that touch.
inline bool IsNextTo(int f1, int r1, int f2, int r2) { return KingDistance(f1, r1, f2, r2) == 1; }

// The step (df, dr) is not zero and runs along a rank, a file or a diagonal.
inline bool IsAligned(int df, int dr) { return (df || dr) && (df == 0 || dr == 0 || df == dr || df == -dr); }

// (f, r) shares a line with (kf, kr) and the squares between are empty.
inline bool SeesAlongLine(const TChessboard& b, int f, int r, int kf, int kr) {
    return IsAligned(kf - f, kr - r) && IsPathBetweenEmpty(b.squares, f, r, kf, kr);
}

// A slider on `from` reaches `to` along a clear rank or file (straight) or diagonal
// (diagonal); false for the same square or a square off the board.
inline bool ReachesAlongClearLine(const TChessboard& b, uint8_t from, uint8_t to, bool straight, bool diagonal) {
    if (from >= 64 || from == to) return false;
    const int f = FileOf(from), r = RankOf(from), tf = FileOf(to), tr = RankOf(to);
    const bool aligned = (straight && (f == tf || r == tr)) || (diagonal && AbsOf(f - tf) == AbsOf(r - tr));
    return aligned && IsPathBetweenEmpty(b.squares, f, r, tf, tr);
}

inline bool IsEdge(int file, int rank) { return file == 0 || file == 7 || rank == 0 || rank == 7; }
