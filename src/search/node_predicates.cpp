#include "search/node_predicates.h"

#include <cstdlib>

#include "core/attackers.h"
#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "parallel/search_context.h"
#include "registers/global/global_register_lookup.h"

namespace {

// The move into q captured nothing (or was a pass).
bool IsNonCapture(const TChessboard& q, const TChessboard& parent) {
    return q.lastMove.from == q.lastMove.to || parent.squares[q.lastMove.to] == 0;
}

}  // namespace

bool RepeatsEarlierPositionWithFewerBlack(TChessboard& x, uint16_t count) {
    if (x.rootPlies < x.pliesLeft || x.rootPlies - x.pliesLeft < 2 * count) return false;
    if (!x.parent || x.whiteKnights == 0) return false;
    const TChessboard* q = &x;
    unsigned steps = 0;
    bool capture = false, knight = false;
    for (;;) {
        const TChessboard* r = q->parent;
        if (!r || !IsNonCapture(*q, *r)) return false;
        const TChessboard* q2 = r->parent;
        if (!q2) return false;
        if (r->blackKingChecker == NO_SQUARE) return false;
        const TMove& w = r->lastMove;
        if (w.from != w.to && q2->squares[w.to]) capture = true;
        if (r->squares[w.to] == WHITE_KNIGHT) knight = true;
        ++steps;
        if (steps >= count && capture && knight) {
            bool all = true;
            for (int s = 0; s < 64 && all; ++s)
                all = x.squares[s] == q2->squares[s] || (x.squares[s] == 0 && (q2->squares[s] & COLOR_BLACK));
            if (all) return true;
        }
        q = q2;
    }
}

bool MateInOneAfterBlackPass(TChessboard& position) {
    TChessboard* c = CopyToNextPlySlot(position);
    if (!c) return false;
    if (position.blackKingChecker == NO_SQUARE) {
        if (c->pliesLeft) --c->pliesLeft;
        const uint8_t k = position.GetBlackKingSquare();
        c->lastMove = TMove{k, k, 0, 0};
        if (c->context && c->pliesLeft < TSearchData::PLY_SLOTS)
            c->context->m_SearchData.m_aRepetitionMark[c->pliesLeft] = 0;
        c->whiteKingChecker = position.whiteKingChecker;
    }
    return WhiteHasMateInOne(*c);
}

bool IsLastMovedWhitePieceEnPrise(TChessboard& b) {
    const uint8_t s = b.lastMove.to;
    if (s >= 64) return false;
    const uint8_t m = b.squares[s];
    if (m == WHITE_KING || !(m & COLOR_WHITE)) return false;
    const uint8_t value = PieceCaptureWeight[m & KIND_MASK];
    if (b.parent && b.lastMove.from != b.lastMove.to) {
        const uint8_t taken = b.parent->squares[s];
        if (taken && PieceCaptureWeight[taken & KIND_MASK] > value) return false;
    }
    const int8_t f = int8_t(FileOf(s)), r = int8_t(RankOf(s));
    uint8_t list[32];
    const uint8_t n = ListUnpinnedBlackAttackersOfSquareNoPawnBattery(b, f, r, list);
    if (n == 0) return false;
    for (uint8_t i = 0; i < n; ++i) {
        const uint8_t a = b.squares[list[i] & 63];
        if ((a & COLOR_BLACK) && PieceCaptureWeight[a & KIND_MASK] < value) return true;
    }
    const int kd = std::max(std::abs(b.whiteKingFile - f), std::abs(b.whiteKingRank - r));
    uint8_t entry;
    if (n == 1) {
        if (kd == 1) return false;
        if (b.squares[list[0] & 63] == BLACK_KING) return !FindWhiteNonKingAttackerOfSquare(b, f, r, &entry);
    }
    return !FindUnpinnedWhiteNonKingAttackerOfSquare(b, f, r, &entry);
}

TGlobalRegister** GetGlobalRegisterForBoardOut(const TChessboard& position, TGlobalRegister** pOut) {
    *pOut = GetGlobalRegisterForBoard(nullptr, position);
    return pOut;
}
