#include "core/line_trace.h"

#include <atomic>

#include "core/chessboard.h"

namespace {

std::atomic<TGameLineStartTest> GameLineStartTest{nullptr};

bool IsGameLineStart(const TChessProblem& problem) {
    const TGameLineStartTest pfnTest = GameLineStartTest.load(std::memory_order_acquire);
    return pfnTest != nullptr && pfnTest(problem);
}

// The ply slots of a context and its root: no line is longer.
constexpr int kMaxChain = 601;

// Records of the chain that have a parent, newest first; returns how many.
int CollectChain(const TChessboard& position, const TChessboard** chain) {
    int n = 0;
    for (const TChessboard* q = &position; q->parent && n < kMaxChain; q = q->parent) chain[n++] = q;
    return n;
}

uint8_t Trace(const TChessboard* const* chain, int first, int count, uint8_t s) {
    // Oldest first: chain[count - 1] down to chain[first].
    for (int i = count - 1; i >= first; --i) {
        const TMove& m = chain[i]->lastMove;
        if (m.from == s)
            s = m.to;
        else if (m.to == s)
            return NO_SQUARE;
    }
    return s;
}

}  // namespace

void SetGameLineStartTest(TGameLineStartTest pfnTest) { GameLineStartTest.store(pfnTest, std::memory_order_release); }

uint8_t TracePieceFromRootSquare(const TChessboard& position, uint8_t square) {
    if (!position.parent) return square;
    const TChessboard* chain[kMaxChain];
    int n = CollectChain(position, chain);
    return Trace(chain, 0, n, square);
}

uint8_t TracePieceFromRootSquareBeforeLastMove(const TChessboard& position, uint8_t square) {
    if (!position.parent) return square;
    const TChessboard* chain[kMaxChain];
    int n = CollectChain(position, chain);
    return Trace(chain, 1, n, square);
}

bool CameFromBlackPawnMove(const TChessboard& p, uint8_t s) {
    if (p.pliesLeft == p.rootPlies && !(p.parent && p.problem && IsGameLineStart(*p.problem))) return false;
    if (p.lastMove.to == s) {
        s = p.lastMove.from;
        if (p.parent && s < 64 && IsBlackPawnCode(p.parent->squares[s])) return true;
    }
    // Two records at a time: the positions whose last move was Black's.
    const TChessboard* q = &p;
    for (int n = 0; n < kMaxChain; ++n) {
        if (!q->parent || !q->parent->parent) return false;
        q = q->parent->parent;
        if (!q->parent) return false;
        if (q->lastMove.to == s) {
            s = q->lastMove.from;
            if (s < 64 && IsBlackPawnCode(q->parent->squares[s])) return true;
        }
    }
    return false;
}
