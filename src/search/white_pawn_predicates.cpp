#include "search/white_pawn_predicates.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/line_trace.h"
#include "parallel/search_context.h"
#include "search/black_figure_reach.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

bool HasBlackOfficer(const TChessboard& b) { return (b.blackQueens | b.blackRooks | b.blackBishops | b.blackKnights) != 0; }

bool IsOnLine(int df, int dr, bool straight, bool diagonal) {
    return (straight && (df == 0 || dr == 0)) || (diagonal && df != 0 && (df == dr || df == -dr));
}

}  // namespace

bool HasWhitePawnSafePromotion(TChessboard& b) {
    for (int f = 0; f < 8; ++f) {
        const uint8_t s = MakeSquare(f, 6);
        if (b.squares[s] != WHITE_PAWN) continue;
        CSquareBlank lift(b, s);
        for (int tf : {f, f - 1, f + 1}) {
            if (tf < 0 || tf > 7) continue;
            const uint8_t t = MakeSquare(tf, 7);
            if (tf == f ? b.squares[t] != 0 : !(b.squares[t] & COLOR_BLACK)) continue;
            if (KingDistance(tf, 7, b.blackKingFile, b.blackKingRank) >= 2 &&
                !IsSquareAttackedByBlackExceptKing(b, int8_t(tf), 7))
                return true;
        }
    }
    return false;
}

bool HasUnstoppableWhitePawn(TChessboard& b) {
    for (int f = 0; f < 8; ++f)
        if (b.squares[MakeSquare(f, 6)] == WHITE_PAWN && IsWhitePawnUnstoppable(b, MakeSquare(f, 6))) return true;
    return false;
}

bool IsWhitePawnUnstoppable(const TChessboard& b, uint8_t s) {
    const int f = FileOf(s);
    if (KingDistance(s, b.GetBlackKingSquare()) <= 2 && b.blackKingRank >= 5) return false;
    if (!HasBlackOfficer(b)) return true;
    if (IsSquareAttackedByBlackExceptKing(b, int8_t(f), 7) || IsSquareAttackedByBlackExceptKing(b, int8_t(f), 6))
        return false;
    return true;
}

bool HasListedWhitePawnFreeRunNearFile(const TChessboard& b, uint8_t x) {
    if (!b.context) return false;
    const CSmallSquareSet& list = b.context->m_SearchData.m_WatchedWhitePawns;
    const uint8_t n = list.m_nCount < CSmallSquareSet::CAPACITY ? list.m_nCount : CSmallSquareSet::CAPACITY;
    for (uint8_t i = 0; i < n; ++i) {
        const uint8_t cur = TracePieceFromRootSquare(b, list.m_aSquares[i]);
        if (cur >= 64 || AbsOf(FileOf(cur) - FileOf(x)) > 1) continue;
        const int f = FileOf(cur);
        bool open = true;
        for (int r = RankOf(cur) + 1; r <= 7 && open; ++r) {
            const uint8_t c = b.squares[MakeSquare(f, r)];
            if (c && c != WHITE_KING) open = false;
            if (open && r > RankOf(cur) + 1) {
                if (f > 0 && b.squares[MakeSquare(f - 1, r)] == BLACK_PAWN) open = false;
                if (f < 7 && b.squares[MakeSquare(f + 1, r)] == BLACK_PAWN) open = false;
            }
        }
        if (open) return true;
    }
    return false;
}

uint8_t CountBlackPawnsAheadOfSquare(const TChessboard& b, int8_t f, int8_t r) {
    uint8_t n = 0;
    for (int df = -1; df <= 1; ++df) {
        const int x = f + df;
        if (x < 0 || x > 7) continue;
        for (int y = r + (df ? 2 : 1); y <= 6; ++y) n += b.squares[MakeSquare(x, y)] == BLACK_PAWN;
    }
    return n;
}

bool HasBlackPawnAheadOnAdjacentFiles(const TChessboard& b, int8_t f, int8_t r) {
    if (r >= 6) return false;
    for (int x = f - 1; x <= f + 1; ++x) {
        if (x < 0 || x > 7) continue;
        for (int y = r + 1; y <= 6; ++y)
            if (b.squares[MakeSquare(x, y)] == BLACK_PAWN) return true;
    }
    return false;
}

bool HasWhiteBishopsOnBothColours(const TChessboard& b) {
    if (b.whiteBishops < 2) return false;
    if (b.pieceCacheValid)
        return SquareColor(b.whiteBishopSquares[0]) != SquareColor(b.whiteBishopSquares[1]);
    int first = -1;
    for (int s = 0; s < 64; ++s) {
        if (b.squares[s] != WHITE_BISHOP) continue;
        if (first < 0) first = SquareColor(uint8_t(s));
        else if (SquareColor(uint8_t(s)) != first) return true;
    }
    return false;
}

bool IsSafeWhitePawnAdvance(TChessboard& b, int8_t ff, int8_t fr, int8_t tf, int8_t tr) {
    const uint8_t from = MakeSquare(ff, fr), to = MakeSquare(tf, tr);
    if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker != to) return false;
    if (!IsWhiteMovePinSafe(b, from, to)) return false;
    CSquareBlank lift(b, from);
    uint8_t taker;
    if (FindUnpinnedBlackNonKingAttackerOfSquare(b, tf, tr, &taker)) return false;
    if (KingDistance(tf, tr, b.blackKingFile, b.blackKingRank) == 1 && !IsSquareAttackedByWhite(b, tf, tr)) return false;
    return true;
}

bool HasWhitePromotionMove(TChessboard& b) {
    for (int i = 48; i < 56; ++i) {
        if (b.squares[i] != WHITE_PAWN) continue;
        const int f = i & 7;
        if (!b.squares[i + 8] && IsSafeWhitePawnAdvance(b, int8_t(f), 6, int8_t(f), 7)) return true;
        if (f > 0 && (b.squares[i + 7] & COLOR_BLACK) && IsSafeWhitePawnAdvance(b, int8_t(f), 6, int8_t(f - 1), 7))
            return true;
        if (f < 7 && (b.squares[i + 9] & COLOR_BLACK) && IsSafeWhitePawnAdvance(b, int8_t(f), 6, int8_t(f + 1), 7))
            return true;
    }
    return false;
}

bool CanBlackPieceTakeSeventhRankPawn(TChessboard& b, uint8_t s) {
    const uint8_t code = b.squares[s];
    const int sf = FileOf(s), sr = RankOf(s);
    for (int p = 48; p < 64; ++p) {
        if (b.squares[p] != WHITE_PAWN) continue;
        const int pf = p & 7, pr = p >> 3;
        const int df = pf - sf, dr = pr - sr;
        if (code == BLACK_KING) {
            if (KingDistance(s, uint8_t(p)) != 1) continue;
            CSquareBlank lift(b, s);
            if (!IsSquareAttackedByWhiteScanningRays(b, int8_t(pf), int8_t(pr))) return true;
        } else if (code == BLACK_BISHOP || code == BLACK_ROOK || code == BLACK_QUEEN) {
            if (!IsOnLine(df, dr, (code & KIND_ROOK) != 0, (code & KIND_BISHOP) != 0)) continue;
            if (IsPathBetweenEmpty(b.squares, pf, pr, sf, sr) && IsBlackMovePinSafe(b, s, uint8_t(p))) return true;
        } else if (code == BLACK_KNIGHT) {
            if ((df * dr == 2 || df * dr == -2) && !IsBlackPiecePinnedImmobile(b, int8_t(sf), int8_t(sr))) return true;
        }
    }
    return false;
}

bool CanBlackPieceStopPromotion(TChessboard& b, uint8_t s) {
    if (b.squares[s] == BLACK_PAWN) return false;
    for (int p = 48; p < 64; ++p) {
        if (b.squares[p] != WHITE_PAWN || p + 8 >= 64 || b.squares[p + 8]) continue;
        const uint8_t t = uint8_t(p + 8);
        CPositionSnapshot keep(b);
        LiftPiece(b, uint8_t(p));
        if (IsSquareAttackedByBlackExceptKing(b, int8_t(FileOf(t)), int8_t(RankOf(t)))) continue;
        if (KingDistance(t, b.GetBlackKingSquare()) == 1) {
            bool attacked;
            {
                CSquareBlank king(b, b.GetBlackKingSquare());
                attacked = IsSquareAttackedByWhiteScanningRays(b, int8_t(FileOf(t)), int8_t(RankOf(t)));
            }
            if (!attacked) continue;
        }
        if (CanBlackPieceMoveFromTo(b, s, t)) return true;
    }
    return false;
}

uint8_t CountPinSafeMobileWhitePawns(const TChessboard& b) {
    if (!b.whitePawns) return 0;
    uint8_t n = 0;
    for (int i = 8; i < 56; ++i) {
        if (b.squares[i] != WHITE_PAWN) continue;
        const int f = i & 7;
        const uint8_t from = uint8_t(i);
        auto takes = [&](int t) {
            const uint8_t c = b.squares[t];
            return (c & COLOR_BLACK) && c != BLACK_KING && IsWhiteMovePinSafe(b, from, uint8_t(t));
        };
        if ((!b.squares[i + 8] && IsWhiteMovePinSafe(b, from, uint8_t(i + 8))) || (f > 0 && takes(i + 7)) ||
            (f < 7 && takes(i + 9)))
            ++n;
    }
    return n;
}

bool IsDefendedBlackPawnMobile(const TChessboard& b) {
    for (int s = 8; s < 64; ++s) {
        if (b.squares[s] != BLACK_PAWN) continue;
        uint8_t list[64];
        const uint8_t n = ListUnpinnedBlackNonKingAttackersOfSquare(b, int8_t(s & 7), int8_t(s >> 3), list);
        bool officer = false;
        for (uint8_t i = 0; i < n; ++i) officer |= b.squares[list[i] & 0x3F] != BLACK_PAWN;
        if (!officer) continue;
        const int f = s & 7;
        const uint8_t ahead = b.squares[s - 8];
        if (!ahead || ahead == BLACK_KING) return true;
        if (f > 0 && (b.squares[s - 9] & COLOR_WHITE)) return true;
        if (f < 7 && (b.squares[s - 7] & COLOR_WHITE)) return true;
    }
    return false;
}

bool CannotBlackPawnPromote(const TChessboard& b, uint8_t s, uint8_t bCheck) {
    if ((bCheck && b.squares[s] != BLACK_PAWN) || s < 8) return false;
    if (!b.squares[s - 8] && !CannotBlackPawnPromote(b, uint8_t(s - 8), 0)) return false;
    const int f = s & 7;
    if (f > 0 && (b.squares[s - 9] & COLOR_WHITE) && !(b.squares[s - 1] & COLOR_WHITE) &&
        !CannotBlackPawnPromote(b, uint8_t(s - 9), 0))
        return false;
    if (f == 7) return true;
    if (!(b.squares[s - 7] & COLOR_WHITE) || (b.squares[s + 1] & COLOR_WHITE)) return true;
    return CannotBlackPawnPromote(b, uint8_t(s - 7), 0);
}
