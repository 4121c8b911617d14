#include "search/position_predicates.h"

#include "core/chessboard.h"
#include "core/square_geometry.h"

bool AreAllWhitePawnsOnOneRookFile(const TChessboard& b) {
    int file = -1;
    for (int sq = 8; sq < 56; ++sq) {
        if (b.squares[sq] != WHITE_PAWN) continue;
        if (file < 0) {
            file = FileOf(uint8_t(sq));
            if (file != 0 && file != 7) return false;
        } else if (FileOf(uint8_t(sq)) != file) {
            return false;
        }
    }
    return true;
}

bool HasBlackPawnOnFile(const TChessboard& b, int file) {
    if (!b.blackPawns) return false;
    for (int rank = 1; rank <= 6; ++rank)
        if (b.squares[MakeSquare(file, rank)] == BLACK_PAWN) return true;
    return false;
}

bool AreWhitePawnsTooSlowToHelp(const TChessboard& b) {
    const int m = (b.pliesLeft + 1) / 2;
    const int bkf = b.blackKingFile, bkr = b.blackKingRank + 1;
    for (int sq = 8; sq < 56; ++sq) {
        if (b.squares[sq] != WHITE_PAWN) continue;
        const int f = FileOf(uint8_t(sq)), r = RankOf(uint8_t(sq)) + 1;  // ranks 1-8
        int effective;
        if (r == 2) {
            if (m > 4) return false;
            effective = 2;
        } else {
            if (8 - r <= m) return false;
            effective = r;
        }
        if (f - bkf > m + 1 || bkf - f > m + 1) continue;
        if (effective < bkr) {
            int d = (bkr - effective) - 1;
            if (r == 2 && d != 0) --d;
            if (d <= m) return false;
        } else if (b.pliesLeft == 1 || (effective - bkr) + 3 <= m) {
            return false;
        }
    }
    return true;
}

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
