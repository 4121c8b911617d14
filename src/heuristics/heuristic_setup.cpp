#include "heuristics/heuristic_setup.h"

#include "core/chessboard.h"
#include "core/move.h"
#include "search/capture_predicates.h"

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

// Minimal form: asks the black capture rule (king onto an uncovered square, unpinned
// pieces, en passant) for each white rook or queen orthogonally next to the black king.
bool IsWhiteHeavyPieceSafelyBesideBlackKing(TChessboard& position) {
    static constexpr int8_t kFile[4] = {-1, 1, 0, 0};
    static constexpr int8_t kRank[4] = {0, 0, -1, 1};
    for (int i = 0; i < 4; ++i) {
        const int8_t f = int8_t(position.blackKingFile + kFile[i]), r = int8_t(position.blackKingRank + kRank[i]);
        if (!IsOnBoard(f, r)) continue;
        const uint8_t code = position.squares[MakeSquare(f, r)];
        if (code != WHITE_ROOK && code != WHITE_QUEEN) continue;
        if (!CanBlackCaptureOnSquare(position, f, r)) return true;
    }
    return false;
}
