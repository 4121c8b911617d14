#include "search/one_colour_play.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/lines.h"
#include "core/square_geometry.h"

namespace {

void AddSquare(TKnightCover& c, int f, int r) {
    if (!IsOnBoard(f, r)) return;
    c.m_aFile[c.m_nCount] = int8_t(f);
    c.m_aRank[c.m_nCount] = int8_t(r);
    ++c.m_nCount;
}

// Exactly one white piece attacks (f, r), the knight on n.
bool IsSoleGuard(const TChessboard& b, int f, int r, uint8_t n) {
    if (!IsOnBoard(f, r)) return false;
    uint8_t list[64];
    return ListWhiteAttackersOfSquare(b, int8_t(f), int8_t(r), list) == 1 && (list[0] & 0x3F) == n;
}

}  // namespace

TKnightCover ListKingSquaresCoveredByKnight(uint8_t n, uint8_t k) {
    TKnightCover c{0, {0, 0}, {0, 0}};
    const int kf = FileOf(k), kr = RankOf(k);
    const int df = FileOf(n) - kf, dr = RankOf(n) - kr;
    const int sf = SignOf(df), sr = SignOf(dr);
    const int adf = AbsOf(df), adr = AbsOf(dr), s = adf + adr;
    if (adf > 3 || adr > 3 || s > 5) return c;
    switch (s) {
        case 1:
            if (df == 0) AddSquare(c, kf - 1, kr - sr), AddSquare(c, kf + 1, kr - sr);
            else AddSquare(c, kf - sf, kr - 1), AddSquare(c, kf - sf, kr + 1);
            break;
        case 2:
            if (df == 0) AddSquare(c, kf - 1, kr), AddSquare(c, kf + 1, kr);
            else if (dr == 0) AddSquare(c, kf, kr - 1), AddSquare(c, kf, kr + 1);
            else AddSquare(c, kf, kr - sr), AddSquare(c, kf - sf, kr);  // diagonally next to the king
            break;
        case 3:
            // The knight covers, next to the king, only the squares its jumps reach.
            if (df == 0) AddSquare(c, kf - 1, kr + sr), AddSquare(c, kf + 1, kr + sr);
            else if (adf == 3) AddSquare(c, kf + sf, kr - 1), AddSquare(c, kf + sf, kr + 1);
            else if (adf == 2) AddSquare(c, kf + sf, kr - sr);
            else AddSquare(c, kf - sf, kr + sr);
            break;
        case 4:
            if (adf == 2) AddSquare(c, kf, kr + sr), AddSquare(c, kf + sf, kr);
            else if (adf == 1) AddSquare(c, kf, kr + sr);
            else if (adf == 3) AddSquare(c, kf + sf, kr);
            break;
        case 5: AddSquare(c, kf + sf, kr + sr); break;
        default: break;
    }
    return c;
}

bool AreWhiteKnightsNeededAroundBlackKing(const TChessboard& b) {
    if (!b.pieceCacheValid) return false;
    const uint8_t k = b.GetBlackKingSquare();
    for (int i = 0; i < b.whiteKnights && i < 2; ++i) {
        const TKnightCover c = ListKingSquaresCoveredByKnight(b.whiteKnightSquares[i], k);
        if (!c.m_nCount) return false;
        bool allCovered = true;
        for (int j = 0; j < c.m_nCount && allCovered; ++j) {
            const uint8_t code = b.squares[MakeSquare(c.m_aFile[j], c.m_aRank[j])];
            uint8_t list[64];
            const bool blocked = (code & COLOR_BLACK) && code != BLACK_BISHOP;
            allCovered = blocked || ListWhiteAttackersOfSquare(b, c.m_aFile[j], c.m_aRank[j], list) > 1;
        }
        if (allCovered) return false;
    }
    return true;
}

bool AreBlackPawnsFitForOneColourPlay(const TChessboard& b, int c) {
    if (!b.whitePawns && !b.blackPawns) return true;
    for (int s = 8; s < 64; ++s) {
        if (b.squares[s] != BLACK_PAWN) continue;
        const uint8_t sq = uint8_t(s), u = uint8_t(s - 8);
        const int f = FileOf(sq), r = RankOf(sq);
        if (SquareColor(sq) == c) return false;
        const uint8_t uc = b.squares[u];
        if (uc & COLOR_BLACK) continue;
        if (!uc) {
            for (int tf = f - 1; tf <= f + 1; tf += 2) {
                if (tf < 0 || tf > 7) continue;
                const uint8_t t = MakeSquare(tf, r - 1);
                if ((b.squares[t] & COLOR_WHITE) && IsBlackMovePinSafe(b, sq, t)) return false;
            }
            if (!IsBlackMovePinSafe(b, sq, u)) continue;
            if (!IsSquareAttackedByWhite(b, int8_t(f), int8_t(r - 1))) return false;
            if (IsSquareAttackedByBlack(b, int8_t(f), int8_t(r - 1))) return false;
        } else if (IsSquareAttackedByBlack(b, int8_t(f), int8_t(r - 1))) {
            return false;
        }
    }
    for (int w = 8; w < 56; ++w) {
        if (b.squares[w] != WHITE_PAWN) continue;
        if (SquareColor(uint8_t(w)) != c) return false;
        const int r = w >> 3;
        if (b.squares[w + 8] != BLACK_PAWN && (r < 2 || r > 4)) return false;
    }
    return true;
}

bool IsBlackBishopSeparatedFromKing(const TChessboard& b, uint8_t s) {
    const uint8_t k = b.GetBlackKingSquare();
    if (KingDistance(s, k) >= 2) return true;
    if (b.rootPlies >= b.pliesLeft + 3) {
        // The positions one and two plies up the line.
        const TChessboard* up1 = b.parent;
        const TChessboard* up2 = up1 ? up1->parent : nullptr;
        if (up1 && up2 && up1->lastMove.to == s && up2->squares[s] == 0) return true;
        if (up2 && up2->lastMove.to < 64 && up2->squares[up2->lastMove.to] == BLACK_KING && up2->parent &&
            up2->parent->blackKingChecker == NO_SQUARE)
            return true;
    }
    if (IsSquareAttackedByWhite(b, int8_t(FileOf(s)), int8_t(RankOf(s)))) return SquareColor(s) != SquareColor(k);
    return false;
}

bool AreWhiteKnightsSoleGuardsNearBlackKing(const TChessboard& b) {
    if (!b.pieceCacheValid) return true;  // no cached knight to examine
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    for (int i = 0; i < b.whiteKnights && i < 2; ++i) {
        const uint8_t n = b.whiteKnightSquares[i];
        const int f = FileOf(n), h = RankOf(n);
        const int e = AbsOf(h - kr), g = AbsOf(f - kf), m = e > g ? e : g;
        const int sf = SignOf(kf - f), sr = SignOf(kr - h);
        if (m > 3 || (e == 3 && g == 3)) return false;
        if (f == kf) {
            const int y = h + 2 * sr;
            if (y < 0 || y > 7) return false;
            if (f > 0 && IsSoleGuard(b, f - 1, y, n)) continue;
            if (f == 7 || !IsSoleGuard(b, f + 1, y, n)) return false;
        } else if (h == kr) {
            const int x = f + 2 * sf;
            if (x < 0 || x > 7) return false;
            if (h > 0 && IsSoleGuard(b, x, h - 1, n)) continue;
            if (h + 1 > 7 || !IsSoleGuard(b, x, h + 1, n)) return false;
        } else if (m == 3) {
            const int x = g == 3 ? f + 2 * sf : f + sf, y = g == 3 ? h + sr : h + 2 * sr;
            if (!IsSoleGuard(b, x, y, n)) return false;
        } else {
            if (IsSoleGuard(b, f + sf, h + 2 * sr, n)) continue;
            if (!IsSoleGuard(b, f + 2 * sf, h + sr, n)) return false;
        }
    }
    return true;
}

COneColourMarker::COneColourMarker(TChessboard& b) : m_rBoard(b) {
    const uint8_t mode = b.playFlags & PLAY_ONE_COLOR_MASK;
    if (mode != 1 && mode != 2) return;
    for (uint8_t s = mode & 1; s < 64; s = uint8_t(s + 2))
        if (!b.squares[s]) {
            m_chSquare = s;
            b.squares[s] = ONE_COLOUR_MARKER;
            return;
        }
}
