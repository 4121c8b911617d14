#include "search/reply_ordering_predicates.h"

#include "core/attacking_moves.h"
#include "core/attacks.h"
#include "heuristics/heuristic_bits.h"
#include "search/capture_predicates.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "search/white_promotion_answers.h"

namespace {

// The rating of a graded answer list: 1 when the best answer is sound, 2 when the worst
// is a check only, else -1.
int8_t RateAnswers(const TMove* answers, uint8_t n) {
    if (answers[0].score == 0) return 1;
    if (answers[n - 1].score == 2) return 2;
    return -1;
}

}  // namespace

bool IsPromotionAnswerMaterialCondition(const TChessboard& b) {
    const int w = b.whiteKnights + b.whiteBishops + b.whiteQueens + b.whiteRooks;
    int black = b.blackRooks + b.blackQueens + b.blackKnights + b.blackBishops;
    if (w == 1) return true;
    if (w == 2 && !b.whiteQueens && !b.whiteRooks) return true;
    if (w == 2 && black + (b.blackQueens + b.blackRooks >= 2 ? 1 : 0) >= 4) return true;
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) || black == 0) return false;
    int pawns = 0;
    for (int s = 0; s < 24; ++s) pawns += b.squares[s] == BLACK_PAWN;
    return pawns >= 3;
}

int8_t RateBlackPromotionOnFile(TChessboard& b, int8_t f, uint8_t mode) {
    const uint8_t t = MakeSquare(f, 0), u = MakeSquare(f, 1);
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    auto nextToKing = [&](int x, int y) { return AbsOf(x - kf) <= 1 && AbsOf(y - kr) <= 1 && (x != kf || y != kr); };
    if ((b.squares[t] & COLOR_WHITE) && IsPromotionAnswerMaterialCondition(b)) {
        const bool blackAttacksT = (nextToKing(f, 0) && !IsSquareAttackedByWhite(b, f, 0)) ||
                                   IsSquareAttackedByBlackExceptKing(b, f, 0);
        const bool uHeld = nextToKing(f, 1) || IsSquareAttackedByBlackExceptKing(b, f, 1) ||
                           !IsSquareAttackedByWhite(b, f, 1);
        if (blackAttacksT && uHeld) {
            TMove moves[256];
            const uint8_t n = GenerateWhiteMovesAttackingSquare(b, t, moves);
            bool onlyFromT = true;
            for (uint8_t i = 0; i < n; ++i) onlyFromT &= moves[i].from == t;
            if (onlyFromT) return -1;
        }
    }
    if (mode != 1 || b.squares[u] != BLACK_PAWN) return 1;
    uint8_t targets[3], n = 0;
    if (!b.squares[t] && IsBlackMovePinSafe(b, u, t)) targets[n++] = t;
    for (int tf = f - 1; tf <= f + 1; tf += 2) {
        if (tf < 0 || tf > 7) continue;
        const uint8_t x = MakeSquare(tf, 0);
        if ((b.squares[x] & COLOR_WHITE) && IsBlackMovePinSafe(b, u, x)) targets[n++] = x;
    }
    if (n == 0) return 1;
    TMove common[256];
    uint8_t nCommon = 0;
    for (uint8_t i = 0; i < n; ++i) {
        TMove answers[256];
        const uint8_t count = ListWhiteAnswersToBlackPromotion(b, u, targets[i], answers);
        if (count == 0) return 0;
        if (n == 1) return RateAnswers(answers, count);
        if (i == 0) {
            std::copy(answers, answers + count, common);
            nCommon = count;
            continue;
        }
        uint8_t kept = 0;
        for (uint8_t j = 0; j < nCommon; ++j) {
            bool found = false;
            for (uint8_t k = 0; k < count && !found; ++k) found = common[j] == answers[k];
            if (found) common[kept++] = common[j];
        }
        nCommon = kept;
    }
    if (nCommon == 0) return 0;
    SortMovesByOrderingByteAscending(common, nCommon);
    return RateAnswers(common, nCommon);
}

uint8_t HasPawnOrWhiteKingInLowerRanksNearFile(const TChessboard& b, int8_t f, uint8_t n) {
    for (int x = f - 1; x <= f + 1; ++x) {
        if (x < 0 || x > 7) continue;
        for (int y = 0; y < n && y < 8; ++y) {
            const uint8_t c = b.squares[MakeSquare(x, y)];
            if (c == WHITE_KING || c == WHITE_PAWN || c == BLACK_PAWN) return 1;
        }
    }
    return 0;
}

uint8_t CountBlackPawnsPromotingNearBlackKing(const TChessboard& b, const CSmallSquareSet& list) {
    uint8_t count = 0;
    const uint8_t n = list.m_nCount < CSmallSquareSet::CAPACITY ? list.m_nCount : CSmallSquareSet::CAPACITY;
    for (uint8_t i = 0; i < n; ++i) {
        const uint8_t s = list.m_aSquares[i];
        if (s < 8 || s > 16) continue;
        const uint8_t below = uint8_t(s - 8);
        if (AbsOf(FileOf(below) - b.blackKingFile) <= 2 && AbsOf(RankOf(below) - b.blackKingRank) <= 2) ++count;
    }
    return count;
}

uint8_t DidLastMoveTakeDecisiveWhitePiece(const TChessboard& b) {
    if (b.whiteQueens || b.whiteRooks || !b.parent || b.lastMove.to >= 64) return 0;
    const uint8_t c = b.parent->squares[b.lastMove.to];
    if (!(c & COLOR_WHITE)) return 0;
    const uint8_t kind = c & KIND_MASK;
    if (b.whiteBishops || b.whiteKnights) return (kind & KIND_ROOK) ? 1 : 0;
    return (kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT) ? 1 : 0;
}

uint8_t CanWhitePawnPromoteSafely(TChessboard& b, int8_t f, int8_t r) {
    if (r < 5) return 0;
    const uint8_t p = MakeSquare(f, r);
    auto safe = [&](int x, int y) { return !CanBlackCaptureOnSquareWithSquareEmptied(b, int8_t(x), int8_t(y), p); };
    auto pinSafe = [&](int x, int y) { return IsWhiteMovePinSafe(b, p, MakeSquare(x, y)); };
    auto black = [&](int x, int y) { return (b.squares[MakeSquare(x, y)] & COLOR_BLACK) != 0; };
    auto empty = [&](int x, int y) { return b.squares[MakeSquare(x, y)] == 0; };
    if (r == 6) {
        if (empty(f, 7) && pinSafe(f, 7) && safe(f, 7)) return 1;
        if (f > 0 && black(f - 1, 7) && pinSafe(f - 1, 7) && safe(f - 1, 7)) return 1;
        if (f == 7) return 0;
        if (black(f + 1, 7)) return pinSafe(f + 1, 7) && safe(f + 1, 7) ? 1 : 0;
        return 0;
    }
    if (empty(f, 6) && empty(f, 7) && pinSafe(f, 6) && safe(f, 6) && safe(f, 7)) return 1;
    if (f > 0 && black(f - 1, 6) && pinSafe(f - 1, 6) && empty(f - 1, 7) && safe(f - 1, 6) && safe(f - 1, 7)) {
        if (!(f != 7 && b.squares[MakeSquare(f + 1, 6)] == WHITE_PAWN && b.squares[MakeSquare(f + 1, 7)] == BLACK_KING))
            return 1;
        bool covered;
        {
            CSquareBlank lift(b, p);
            covered = IsSquareAttackedByWhiteScanningRays(b, int8_t(f + 1), 6);
        }
        if (!covered) {
            CSquareBlank lift(b, MakeSquare(f + 1, 6));
            covered = IsSquareAttackedByWhiteScanningRays(b, f, 7);
        }
        if (covered) return 1;
    }
    if (f == 7) return 0;
    if (!black(f + 1, 6)) return 0;
    if (!pinSafe(f + 1, 6) || !empty(f + 1, 7)) return 0;
    return safe(f + 1, 6) && safe(f + 1, 7) ? 1 : 0;
}

uint8_t HasWhiteKingUnguardedNeighbour(const TChessboard&) { return 0; }
