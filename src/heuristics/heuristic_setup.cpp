#include "heuristics/heuristic_setup.h"

#include "core/chessboard.h"
#include "core/move.h"

bool IsPawnEndingWithFreeBlackKing(const TChessboard& b) {
    if (b.whiteQueens || b.whiteRooks || b.whiteBishops + b.whiteKnights > 1 || b.whitePawns == 0) return false;
    int kf = b.blackKingFile, kr = b.blackKingRank;
    int units = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df || dr) && IsOnBoard(kf + df, kr + dr) && (b.squares[MakeSquare(kf + df, kr + dr)] & COLOR_BLACK))
                ++units;
        }
    bool corner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    return corner ? units == 0 : units < 2;
}

int CountBlackPawnsNearBlackKing(const TChessboard& b) {
    int n = 0;
    for (int f = b.blackKingFile - 2; f <= b.blackKingFile + 2; ++f)
        for (int r = b.blackKingRank - 2; r <= b.blackKingRank + 2; ++r)
            if (IsOnBoard(f, r) && IsBlackPawnCode(b.squares[MakeSquare(f, r)])) ++n;
    return n;
}

// Minimal form: empties both sets. The single-queen-mate pattern is never detected yet,
// so no caller relies on their content.
void FillSingleQueenMateSquares(const TChessboard&, CSquareSet& fixedSquares, CSquareSet& pawnSquares) {
    fixedSquares.Clear();
    pawnSquares.Clear();
}
