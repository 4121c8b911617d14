#include "search/king_line_tests.h"

#include "core/attacks.h"
#include "heuristics/safe_checks.h"
#include "core/square_geometry.h"

namespace {

// Walk diagonally from (f, r) towards the king: 1 at the first square within one step of
// it, 0 at an occupied square met first or at the edge.
uint8_t DiagonalWalkReaches(const TChessboard& b, int f, int r) {
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const int sf = SignOf(kf - f), sr = SignOf(kr - r);
    if (!sf || !sr) return 0;
    for (int x = f + sf, y = r + sr; IsOnBoard(x, y); x += sf, y += sr) {
        if (AbsOf(x - kf) <= 1 && AbsOf(y - kr) <= 1) return 1;
        if (b.squares[MakeSquare(x, y)]) return 0;
    }
    return 0;
}

}  // namespace

uint8_t FindPinnedBlackPieceOnRankTowardKing(const TChessboard& b, uint8_t s) {
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const int sf = FileOf(s), r = RankOf(s);
    if (sf == kf) return 0;
    const int step = SignOf(kf - sf);
    for (int f = sf + step; f >= 0 && f <= 7; f += step) {
        const uint8_t x = MakeSquare(f, r);
        const uint8_t code = b.squares[x];
        if (!code) continue;
        if (!(code & COLOR_BLACK) || code == BLACK_KING) return 0;
        if (!IsAligned(f - kf, r - kr)) return 0;
        if (f == 0 || f == 7 || r == 0 || r == 7) {
            if (b.GetBlackKingEdgeDistance() != 0) return 0;
            const bool sharedEdge = (f == kf && (f == 0 || f == 7)) || (r == kr && (r == 0 || r == 7));
            if (!sharedEdge) return 0;
        }
        if (r == kr) return 0;
        return IsPinnedToBlackKing(b, int8_t(f), int8_t(r)) ? x : 0;
    }
    return 0;
}

uint8_t CanWhiteQueenGiveSafeCheck(TChessboard& b) {
    for (int s = 0; s < 64; ++s) {
        if (b.squares[s] != WHITE_QUEEN) continue;
        if ((!b.IsWhiteToMove() && b.blackKingChecker == s) || b.blackKingChecker == MANY_CHECKERS) continue;
        if (HasSafeCheckingMoveForWhitePiece(b, uint8_t(s), 0)) return 1;
    }
    return 0;
}

uint8_t DoesWhitePieceReachBlackKingZone(const TChessboard& b, uint8_t s) {
    const uint8_t kind = b.squares[s] & KIND_MASK;
    const int f = FileOf(s), r = RankOf(s), kf = b.blackKingFile, kr = b.blackKingRank;
    const int df = AbsOf(f - kf), dr = AbsOf(r - kr), far = df > dr ? df : dr;
    switch (kind) {
        case KIND_KNIGHT: return far <= 3 && df + dr <= 5;
        case KIND_BISHOP:
            if (far <= 2) return 1;
            return AbsOf(df - dr) <= 2 ? DiagonalWalkReaches(b, f, r) : 0;
        case KIND_ROOK:
            if (far <= 1) return 1;
            if (df <= 1) {
                const int step = SignOf(kr - r);
                for (int y = r + step; y >= 0 && y <= 7; y += step) {
                    if (AbsOf(y - kr) <= 1) return 1;
                    if (b.squares[MakeSquare(f, y)]) return 0;
                }
                return 0;
            }
            if (dr <= 1) {
                const int step = SignOf(kf - f);
                for (int x = f + step; x >= 0 && x <= 7; x += step) {
                    if (AbsOf(x - kf) <= 1) return 1;
                    if (b.squares[MakeSquare(x, r)]) return 0;
                }
                return 0;
            }
            return 0;
        case KIND_QUEEN: {
            if (far <= 2) return 1;
            if (df <= 1) {
                const int y = kr + (r > kr ? 1 : -1);
                if (IsPathBetweenEmpty(b.squares, f, r, f, y)) return 1;
            }
            if (dr <= 1) {
                const int x = kf + (f > kf ? 1 : -1);
                if (IsPathBetweenEmpty(b.squares, f, r, x, r)) return 1;
            }
            return AbsOf(df - dr) <= 2 ? DiagonalWalkReaches(b, f, r) : 0;
        }
        default: return 0;
    }
}

uint8_t IsPieceOnClearLinesToOwnKingAndSquare(const TChessboard& b, uint8_t p, uint8_t a) {
    const int pf = FileOf(p), pr = RankOf(p), af = FileOf(a), ar = RankOf(a);
    if (!IsAligned(af - pf, ar - pr)) return 0;
    const bool white = (b.squares[p] & COLOR_WHITE) != 0;
    const int kf = white ? b.whiteKingFile : b.blackKingFile, kr = white ? b.whiteKingRank : b.blackKingRank;
    if (!IsAligned(kf - pf, kr - pr) || !IsPathBetweenEmpty(b.squares, pf, pr, kf, kr)) return 0;
    return IsPathBetweenEmpty(b.squares, pf, pr, af, ar) ? 1 : 0;
}
