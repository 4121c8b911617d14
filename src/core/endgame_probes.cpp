#include "core/endgame_probes.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"

uint8_t FindFirstWhitePawn(const TChessboard& b) {
    for (int sq = 0; sq < 64; ++sq)
        if (b.squares[sq] == WHITE_PAWN) return uint8_t(sq);
    return NO_SQUARE;
}

bool IsKPvKDrawn(const TChessboard& b) {
    const uint8_t square = FindFirstWhitePawn(b);
    if (square == NO_SQUARE) return false;
    const int p = square;
    const int pf = p & 7, pr = p >> 3;
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const int wf = b.whiteKingFile, wr = b.whiteKingRank;
    if (pf == 0 || pf == 7) return std::abs(kf - pf) < 2 && pr < kr;
    if (pr < 2) return false;
    const int k = 8 * kr + kf;
    if ((k == p + 8 || k == p + 16) && kr != 7) return true;
    if (pr > 4) return false;
    if (KingDistance(kf, kr, pf, pr + 1) != 1) return false;
    if (wr == pr + 2 && std::abs(wf - pf) < 2) return false;
    if (kr == pr) {
        int s = kf == pf - 1 ? pf + 1 : pf - 1;
        if (std::abs(wf - s) > 1) return true;
        if (std::abs(wr - pr) < 2) return false;
        return std::abs(wr - (pr + 2)) > 1;
    }
    int s = kf == pf - 1 ? pf + 1 : pf - 1;
    if (std::abs(wf - s) > 1) return true;
    if (std::abs(wr - (pr + 1)) < 2) return false;
    return std::abs(wr - (pr + 2)) > 1;
}

bool IsKBPvKDrawn(const TChessboard& b) {
    const uint8_t square = FindFirstWhitePawn(b);
    if (square == NO_SQUARE) return false;
    const int p = square;
    const int pf = p & 7, pr = p >> 3;
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const int wf = b.whiteKingFile, wr = b.whiteKingRank;
    if (!((pf == 0 || pf == 7) && std::abs(kf - pf) < 2 && pr < kr)) return false;
    const uint8_t bishop = b.whiteBishopSquares[0];
    // A bishop of the promotion corner's colour wins.
    if (!IsWrongBishopFor(bishop, pf)) return false;
    if (KingDistance(kf, kr, pf, 7) <= 1) return true;
    const int t = pf == 0 ? 1 : 6;
    return KingDistance(kf, kr, t, 6) < KingDistance(wf, wr, t, 6) - 1;
}

bool CanWhitePawnCapture(const TChessboard& b) {
    for (int sq = 0; sq < 64; ++sq) {
        if (b.squares[sq] != WHITE_PAWN) continue;
        const int f = sq & 7, r = sq >> 3;
        for (int nf : {f - 1, f + 1}) {
            if (nf < 0 || nf > 7) continue;
            if (r + 1 < 8 && (b.squares[8 * (r + 1) + nf] & COLOR_BLACK)) return true;
            const int beside = 8 * 4 + nf;
            if (r == 4 && IsBlackPawnCode(b.squares[beside]) && b.lastMove.to == beside &&
                b.lastMove.from == 8 * 6 + nf)
                return true;
        }
    }
    return false;
}

bool CanBlackPawnsReachFileBesideRookPawn(const TChessboard& b, uint8_t p) {
    const int pf = p & 7, pr = p >> 3;
    const int spare = std::max(0, b.whitePawns + b.whiteKnights + b.whiteBishops + b.whiteRooks + b.whiteQueens - 2);
    const int k = pf == 0 ? 1 : 6;
    for (int s = 8; s < 56; ++s) {
        if (!IsBlackPawnCode(b.squares[s])) continue;
        const int sr = s >> 3;
        if (sr <= pr) continue;
        const int d = std::abs((s & 7) - pf);
        if (d > sr - pr) continue;
        const int e = std::abs(d - 1);
        if (e > spare) continue;
        for (int t = 8; t < 56; ++t) {
            if (t == s || !IsBlackPawnCode(b.squares[t])) continue;
            const int tr = t >> 3;
            if (tr < pr + 2) continue;
            const int g = std::abs((t & 7) - k);
            if (g <= tr - (pr + 2) && g <= spare - e) return true;
        }
    }
    return false;
}
