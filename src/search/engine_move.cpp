#include "search/engine_move.h"

#include <algorithm>
#include <memory>

#include "search/analysis_moves.h"
#include "core/attackers.h"
#include "core/make_move.h"
#include "parallel/search_context.h"

int CountEffectiveAttackers(const uint8_t* list, uint8_t count) {
    int n = count;
    bool blocked = false;
    for (uint8_t i = 0; i < count; ++i) {
        if (blocked) {
            if (i > 0 && (list[i - 1] & ATTACKER_BEHIND))
                --n;
            else
                blocked = false;
        }
        if (list[i] & ATTACKER_PINNED) {
            --n;
            if (list[i] & ATTACKER_BEHIND) blocked = true;
        }
    }
    return n;
}

// The moves are made with the outside-search make-moves: the search's own refuse legal
// captures that leave White without a mate (a rook taken down to king and knight against
// king), which would make a hanging piece look safe.

namespace {

template <bool White>
int CountEffectiveAttackersOfSquare(const TChessboard& b, uint8_t square) {
    uint8_t list[64];
    const int8_t f = int8_t(FileOf(square)), r = int8_t(RankOf(square));
    const uint8_t n = White ? ListWhiteAttackersOfSquare(b, f, r, list) : ListBlackAttackersOfSquare(b, f, r, list);
    return CountEffectiveAttackers(list, n);
}

// The slot for the next capture, or null when the position has no ply left to use.
TChessboard* NextCaptureSlot(TChessboard& b) {
    if (b.pliesLeft == 0) return nullptr;
    return CopyToNextPlySlot(b);
}

int SumOfValues(const TChessboard& b, uint8_t colour) {
    int sum = 0;
    for (uint8_t code : b.squares)
        if (code & colour) sum += PieceExchangeValue(code);
    return sum;
}

}  // namespace

bool HasNoHangingPiece(const TChessboard& position, uint8_t colourMask) {
    const bool black = colourMask == COLOR_BLACK;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = position.squares[s];
        if (!(code & colourMask)) continue;
        const int8_t f = int8_t(FileOf(uint8_t(s))), r = int8_t(RankOf(uint8_t(s)));
        uint8_t attackers[64];
        const uint8_t na = black ? ListWhiteAttackersOfSquare(position, f, r, attackers)
                                 : ListBlackAttackersOfSquare(position, f, r, attackers);
        const int a = CountEffectiveAttackers(attackers, na);
        if (a == 0) continue;
        const uint8_t first = position.squares[attackers[0] & ATTACKER_SQUARE_MASK];
        if (PieceExchangeValue(first) < PieceExchangeValue(code)) return false;
        uint8_t defenders[64];
        const uint8_t nd = black ? ListBlackAttackersOfSquare(position, f, r, defenders)
                                 : ListWhiteAttackersOfSquare(position, f, r, defenders);
        if (CountEffectiveAttackers(defenders, nd) < a) return false;
    }
    return true;
}

namespace {

// The side's best capture sequence: each capture worth taking, made in the next slot and
// answered by the other side's best capture. A capture of a piece worth less than the
// capturer is skipped when the target is covered and the side has fewer than two
// attackers on it; a null move (Black's) takes nothing.
template <bool White>
int BestCaptureGain(TChessboard& position) {
    if (HasNoHangingPiece(position, White ? COLOR_BLACK : COLOR_WHITE)) return 0;
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n =
        White ? GenerateWhiteMovesForAnalysis(position, moves) : GenerateBlackMovesForAnalysis(position, moves);
    int best = 0;
    for (uint8_t i = 0; i < n; ++i) {
        const int v = PieceExchangeValue(position.squares[moves[i].to]);
        if (v <= 0 || moves[i].from == moves[i].to) continue;
        if (v < PieceExchangeValue(position.squares[moves[i].from]) &&
            CountEffectiveAttackersOfSquare<!White>(position, moves[i].to) >= 1 &&
            CountEffectiveAttackersOfSquare<White>(position, moves[i].to) < 2)
            continue;
        TChessboard* c = NextCaptureSlot(position);
        if (!c) return best;
        TMove m = moves[i];
        if ((White ? PlayWhiteMove(*c, m) : PlayBlackMove(*c, m, false)) != MOVE_MADE) continue;
        best = std::max(best, v - BestCaptureGain<!White>(*c));
    }
    return best;
}

}  // namespace

int BestWhiteCaptureGain(TChessboard& position) { return BestCaptureGain<true>(position); }
int BestBlackCaptureGain(TChessboard& position) { return BestCaptureGain<false>(position); }

int EvaluateMove(TChessboard& after, TMove move) {
    const uint8_t t = move.to;
    const int r = RankOf(t);
    const uint8_t x = after.squares[t];
    const bool white = (x & COLOR_WHITE) != 0;
    int centre = 0;
    if (after.pliesLeft >= 236) {
        int d = 0;
        for (int rank = 3; rank <= 4; ++rank) {
            for (int file = 2; file <= 5; ++file) {
                const int weight = (file == 3 || file == 4) ? 2 : 1;
                const uint8_t s = MakeSquare(file, rank);
                d += weight * (white ? CountEffectiveAttackersOfSquare<true>(after, s) : CountEffectiveAttackersOfSquare<false>(after, s));
            }
        }
        int base = 0;
        if (PieceExchangeValue(x) >= 5) base = white ? -10 * r - 10 : 10 * r - 80;
        centre = base + 5 * d;
    }
    const int material = white ? SumOfValues(after, COLOR_WHITE) - SumOfValues(after, COLOR_BLACK) -
                                     BestBlackCaptureGain(after)
                               : SumOfValues(after, COLOR_BLACK) - SumOfValues(after, COLOR_WHITE) -
                                     BestWhiteCaptureGain(after);
    return material * 100 + centre;
}

uint32_t ChooseEngineMove(const TChessboard& shown, CMoveVector& vector) {
    // A working copy: the shown position keeps its pass byte; the pass without heuristics.
    TChessboard work = shown;
    work.pass = 2;
    std::unique_ptr<TSearchContext> own;
    if (!work.context) {
        own = std::make_unique<TSearchContext>(&work);
        work.context = own.get();
    }
    if (work.pliesLeft == 0 || work.pliesLeft >= TSearchData::PLY_SLOTS) return 0;
    const bool white = work.IsWhiteToMove();
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = white ? GenerateWhiteMovesForAnalysis(work, moves) : GenerateBlackMovesForAnalysis(work, moves);
    int best = -100000;
    bool found = false;
    TMove chosen{0, 0, 0, 0};
    uint32_t valued = 0;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* c = CopyToNextPlySlot(work);
        if (!c) break;
        TMove m = moves[i];
        const uint8_t made = white ? PlayWhiteMove(*c, m)
                                   : (m.from == m.to ? (c->MakeBlackNullMove() ? MOVE_MADE : MOVE_REFUSED)
                                                     : PlayBlackMove(*c, m, false));
        if (made != MOVE_MADE) continue;
        ++valued;
        const int value = EvaluateMove(*c, moves[i]);
        if (!found || value > best) {
            best = value;
            chosen = moves[i];
            found = true;
        }
    }
    if (found) vector.AddMove(chosen);
    return valued;
}
