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
