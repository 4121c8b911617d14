#include "search/black_pawn_predicates.h"

#include "core/attacks.h"
#include "core/support_squares.h"
#include "parallel/search_context.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

bool CanSomeBlackPawnMove(const TChessboard& b) {
    if (!b.blackPawns) return false;
    for (int f = 0; f < 8; ++f)
        for (int r = 6; r >= 1; --r) {
            const uint8_t s = MakeSquare(f, r);
            if (b.squares[s] != BLACK_PAWN) continue;
            if (!b.squares[s - 8]) return true;
            if (f > 0 && (b.squares[s - 9] & COLOR_WHITE)) return true;
            if (f < 7 && (b.squares[s - 7] & COLOR_WHITE)) return true;
        }
    return false;
}

bool CanBlackPawnMove(TChessboard& b, uint8_t s) {
    const int f = FileOf(s), r = RankOf(s);
    if (r == 0) return false;
    const uint8_t ahead = uint8_t(s - 8);
    if (!b.squares[ahead] && IsBlackMovePinSafe(b, s, ahead)) return true;
    for (int tf = f - 1; tf <= f + 1; tf += 2) {
        if (tf < 0 || tf > 7) continue;
        const uint8_t to = MakeSquare(tf, r - 1);
        if ((b.squares[to] & COLOR_WHITE) && IsBlackMovePinSafe(b, s, to)) return true;
    }
    if (r == 3) {
        for (int wf = f - 1; wf <= f + 1; wf += 2) {
            if (wf < 0 || wf > 7) continue;
            const uint8_t w = MakeSquare(wf, 3);
            if (b.squares[w] != WHITE_PAWN || b.lastMove.to != w || b.lastMove.from != MakeSquare(wf, 1)) continue;
            const uint8_t to = MakeSquare(wf, 2);
            if (IsBlackMovePinSafe(b, s, to) && !DoesBlackEnPassantCaptureExposeKing(b, TMove{s, to, 0, 0})) return true;
        }
    }
    return false;
}

bool CanBlackPawnOnSquareCaptureLegally(const TChessboard& b, uint8_t s) {
    const int f = FileOf(s), r = RankOf(s);
    if (r == 0) return false;
    for (int tf = f - 1; tf <= f + 1; tf += 2) {
        if (tf < 0 || tf > 7) continue;
        const uint8_t to = MakeSquare(tf, r - 1);
        const uint8_t c = b.squares[to];
        if ((c & COLOR_WHITE) && c != WHITE_KING && IsBlackMovePinSafe(b, s, to)) return true;
    }
    return false;
}

bool CanSomeBlackPawnCaptureLegally(const TChessboard& b) {
    if (!b.blackPawns) return false;
    for (int s = 8; s < 64; ++s) {
        if (b.squares[s] != BLACK_PAWN) continue;
        const int f = s & 7;
        if (f > 0 && (b.squares[s - 9] & COLOR_WHITE) && IsBlackMovePinSafe(b, uint8_t(s), uint8_t(s - 9))) return true;
        if (f < 7 && (b.squares[s - 7] & COLOR_WHITE) && IsBlackMovePinSafe(b, uint8_t(s), uint8_t(s - 7))) return true;
    }
    return false;
}

bool CanBlackPawnUnblockListedFigure(TChessboard& b) {
    if (!b.context || !b.blackPawns) return false;
    const TSearchData& d = b.context->m_SearchData;
    if (!d.m_nDLFUCount) return false;
    const CSmallSquareSet& list = d.m_DLFUBlockedFigures;
    const uint8_t n = list.m_nCount < CSmallSquareSet::CAPACITY ? list.m_nCount : CSmallSquareSet::CAPACITY;
    for (uint8_t i = 0; i < n; ++i) {
        const uint8_t q = list.m_aSquares[i];
        if (q >= 64) continue;
        const uint8_t piece = b.squares[q];
        if (piece != BLACK_BISHOP && piece != BLACK_ROOK && piece != BLACK_QUEEN && piece != BLACK_KNIGHT) continue;
        for (int w = 8; w < 64; ++w) {
            if (b.squares[w] != BLACK_PAWN) continue;
            const int df = (w & 7) - FileOf(q), dr = (w >> 3) - RankOf(q);
            bool opens;
            if (piece == BLACK_KNIGHT) {
                opens = df * dr == 2 || df * dr == -2;
            } else {
                if (KingDistance(uint8_t(w), q) != 1) continue;
                const bool diagonal = df != 0 && dr != 0;
                opens = piece == BLACK_QUEEN || (piece == BLACK_BISHOP && diagonal) || (piece == BLACK_ROOK && !diagonal);
            }
            if (opens && CanBlackPawnMove(b, uint8_t(w))) return true;
        }
    }
    return false;
}

uint8_t CountBlackPawnsNearPromotion(const TChessboard& b, uint8_t bWithThirdRank) {
    uint8_t n = 0;
    for (int s = 8; s < (bWithThirdRank ? 24 : 16); ++s) n += b.squares[s] == BLACK_PAWN;
    return n;
}

bool HasBlackPawnNearPromotionNextToKing(const TChessboard& b) {
    if (b.blackKingRank >= 4) return false;
    const uint8_t k = b.GetBlackKingSquare();
    for (int s = 8; s < 24; ++s) {
        if (b.squares[s] != BLACK_PAWN) continue;
        const int dist = KingDistance(uint8_t(s), k);
        if (dist == 1) return true;
        if (s < 16 && dist <= 2 &&
            (IsSquareAttackedByBlack(b, int8_t(s & 7), 1) || !IsSquareAttackedByWhite(b, int8_t(s & 7), 1)))
            return true;
    }
    return false;
}

bool DoesWhiteKingMoveReleaseBlackPawn(TChessboard& b, uint8_t t) {
    const uint8_t k = b.GetWhiteKingSquare();
    for (int s = 8; s < 24; ++s) {
        if (b.squares[s] != BLACK_PAWN) continue;
        const bool third = s >= 16;
        const uint8_t e = uint8_t(s - 8), e2 = uint8_t(s - 16);
        if (b.squares[e] && b.squares[e] != WHITE_KING) continue;
        if (third && b.squares[e2] && b.squares[e2] != WHITE_KING) continue;
        const int8_t ef = int8_t(FileOf(e)), er = int8_t(RankOf(e));
        bool controlled;
        if (t != k) {
            controlled = IsSquareAttackedByWhite(b, ef, er);
        } else {
            CSquareBlank lift(b, k);
            controlled = IsSquareAttackedByWhiteScanningRays(b, ef, er);
        }
        if (!controlled) continue;
        bool released;
        {
            CPositionSnapshot keep(b);
            if (t != k) {
                b.squares[k] = 0;
                b.squares[t] = WHITE_KING;
                b.whiteKingFile = int8_t(FileOf(t));
                b.whiteKingRank = int8_t(RankOf(t));
            }
            released = !IsSquareAttackedByWhite(b, ef, er) &&
                       !(third && IsSquareAttackedByWhite(b, int8_t(FileOf(e2)), int8_t(RankOf(e2)))) &&
                       !(third && CanWhiteSupportSquareNearKing(b, int8_t(FileOf(e2)), int8_t(RankOf(e2)), 0));
        }
        if (released) return true;
    }
    return false;
}
