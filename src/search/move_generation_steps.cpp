#include "search/move_generation_steps.h"

#include <cstdlib>

#include "search/analysis_moves.h"
#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "search/black_promotion_gain.h"
#include "search/legal_filters.h"
#include "search/node_predicates.h"

bool GenerateNextWhitePieceMoves(const TChessboard& b, TMove* moves, uint8_t* pCount, uint8_t* pNextSquare) {
    if (b.whiteKingChecker != NO_SQUARE) {
        *pCount = uint8_t(*pCount + GenerateWhiteCheckEvasions(b, moves));
        return false;
    }
    for (unsigned sq = *pNextSquare; sq < 64; ++sq) {
        if (!(b.squares[sq] & COLOR_WHITE)) continue;
        uint8_t n = GenerateWhitePieceMoves(b, uint8_t(sq), moves);
        if (n) {
            *pCount = n;
            *pNextSquare = uint8_t(sq + 1);
            return true;
        }
    }
    return false;
}

uint8_t GenerateLegalBlackMoves(TChessboard& b, TMove* moves) {
    return FilterLegalBlackMoves(b, moves, GenerateBlackMovesForAnalysis(b, moves));
}

bool IsMoveGeometryValid(const TChessboard& b, TMove m) {
    if (m.from >= 64 || m.to >= 64) return false;
    if (m.from == m.to) return (b.playFlags & PLAY_ONE_COLOR_MASK) != 0;
    uint8_t piece = b.squares[m.from];
    int df = FileOf(m.to) - FileOf(m.from), dr = RankOf(m.to) - RankOf(m.from);
    int adf = std::abs(df), adr = std::abs(dr);
    auto isPathEmpty = [&] {
        return IsPathBetweenEmpty(b.squares, FileOf(m.from), RankOf(m.from), FileOf(m.to), RankOf(m.to));
    };
    switch (piece & KIND_MASK & ~PAWN_MARK) {
        case KIND_KING: {
            if (adf <= 1 && adr <= 1) return true;
            if (dr != 0 || adf != 2 || FileOf(m.from) != 4) return false;
            const uint8_t e = piece == WHITE_KING ? 4 : 60;
            if (m.from != e) return false;
            const uint8_t rook = piece == WHITE_KING ? WHITE_ROOK : BLACK_ROOK;
            if (df > 0) return b.squares[e + 3] == rook && !b.squares[e + 1] && !b.squares[e + 2];
            return b.squares[e - 4] == rook && !b.squares[e - 1] && !b.squares[e - 2] && !b.squares[e - 3];
        }
        case KIND_PAWN: {
            int rank = RankOf(m.from);
            if (rank < 1 || rank > 6 || adf > 1) return false;
            const bool white = (piece & COLOR_WHITE) != 0;
            const int fwd = white ? 1 : -1;
            if (!(dr == fwd || (dr == 2 * fwd && df == 0 && rank == (white ? 1 : 6)))) return false;
            if (df == 0 && !b.squares[m.to]) return true;
            if (adf == 1 && b.squares[m.to]) return true;
            if (!b.parent || adf != 1) return false;
            int e = b.lastMove.to;
            if (std::abs(e - int(m.from)) != 1) return false;
            if (white) return IsBlackPawnCode(b.squares[e]) && RankOf(uint8_t(e)) == 4 && RankOf(b.lastMove.from) == 6;
            return b.squares[e] == WHITE_PAWN && RankOf(uint8_t(e)) == 3 && RankOf(b.lastMove.from) == 1;
        }
        case KIND_BISHOP: return adf == adr && isPathEmpty();
        case KIND_ROOK: return (df == 0 || dr == 0) && isPathEmpty();
        case KIND_QUEEN: return (adf == adr || df == 0 || dr == 0) && isPathEmpty();
        case KIND_KNIGHT: return adf * adr == 2;
        default: return false;
    }
}

namespace {

// Black can take the piece on t in the position after White's move.
bool CanBlackTakeOnSquare(TChessboard& c, uint8_t t) {
    const int8_t f = int8_t(FileOf(t)), r = int8_t(RankOf(t));
    const int kd = std::max(std::abs(c.blackKingFile - f), std::abs(c.blackKingRank - r));
    if (c.blackKingChecker == NO_SQUARE || c.blackKingChecker == t) {
        if (kd == 1 && !IsSquareAttackedByWhite(c, f, r)) return true;
        uint8_t entry;
        return FindUnpinnedBlackNonKingAttackerOfSquare(c, f, r, &entry);
    }
    return kd == 1 && !IsSquareAttackedByWhiteScanningRays(c, f, r);
}

}  // namespace

uint8_t ScoreAndSortWhiteMoves(TChessboard& position, uint8_t count, TMove* moves) {
    if (count == 0) return 0;
    uint8_t accepted = 0;
    for (uint8_t i = 0; i < count; ++i) {
        TMove& m = moves[i];
        TChessboard* c = CopyToNextPlySlot(position);
        if (!c) {
            m.score = 0;
            ++accepted;
            continue;
        }
        TMove made = m;
        if (MakeWhiteMove(*c, made) == MOVE_REFUSED) {
            m.score = 127;
            continue;
        }
        ++accepted;
        int score;
        if (c->blackKingChecker != NO_SQUARE) score = -8;
        else score = MateInOneAfterBlackPass(*c) ? -4 : 0;
        const uint8_t t = m.to;
        if ((m.kind & MOVE_KIND_MASK) == KIND_QUEEN) {
            if (!CanBlackTakeOnSquare(*c, t)) score -= 4;
        } else if (c->squares[t] >= WHITE_BISHOP && (c->squares[t] & COLOR_WHITE)) {
            if (CanBlackTakeOnSquare(*c, t)) score += 2;
        }
        if (GetBestSafeBlackPromotionGain(*c)) score += 4;
        m.score = uint8_t(score);
    }
    std::qsort(moves, count, sizeof(TMove), CompareMoveScoreSigned);
    return accepted;
}
