#include "core/king_flight_squares.h"

#include "core/chessboard.h"
#include "core/square_geometry.h"

namespace {

bool IsCoveredWithoutQueens(const TChessboard& b, int file, int rank) {
    uint8_t sq = MakeSquare(file, rank);
    int wf = b.whiteKingFile, wr = b.whiteKingRank;
    if (wf - file >= -1 && wf - file <= 1 && wr - rank >= -1 && wr - rank <= 1) return true;
    if (rank >= 1) {
        if (file > 0 && b.squares[MakeSquare(file - 1, rank - 1)] == WHITE_PAWN) return true;
        if (file < 7 && b.squares[MakeSquare(file + 1, rank - 1)] == WHITE_PAWN) return true;
    }
    for (int i = 0; i < b.whiteRooks && i < 2; ++i)
        if (ReachesAlongClearLine(b, b.whiteRookSquares[i], sq, true, false)) return true;
    for (int i = 0; i < b.whiteBishops && i < 2; ++i)
        if (ReachesAlongClearLine(b, b.whiteBishopSquares[i], sq, false, true)) return true;
    for (int i = 0; i < b.whiteKnights && i < 2; ++i) {
        int df = FileOf(b.whiteKnightSquares[i]) - file, dr = RankOf(b.whiteKnightSquares[i]) - rank;
        if (df * dr == 2 || df * dr == -2) return true;
    }
    return false;
}

}  // namespace

int MapBlackKingFlightSquares(const TChessboard& b, uint8_t* pDiagonal, uint8_t* pRank) {
    int kf = b.blackKingFile, kr = b.blackKingRank;
    bool free[3][3] = {};
    int n = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int df = -1; df <= 1; ++df) {
            if (!df && !dr) continue;
            int f = kf + df, r = kr + dr;
            if (!IsOnBoard(f, r) || (b.squares[MakeSquare(f, r)] & COLOR_BLACK)) continue;
            if (IsCoveredWithoutQueens(b, f, r)) continue;
            free[dr + 1][df + 1] = true;
            ++n;
        }
    if (n == 2) {
        int xs[2], ys[2], k = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                if (free[y][x]) xs[k] = x, ys[k] = y, ++k;
        int dx = xs[0] - xs[1], dy = ys[0] - ys[1];
        *pDiagonal = (dx == dy || dx == -dy) ? 1 : 0;
    } else if (n == 3) {
        *pRank = ((free[0][0] && free[0][1] && free[0][2]) || (free[2][0] && free[2][1] && free[2][2])) ? 1 : 0;
    }
    return n;
}
