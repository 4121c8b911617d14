#include "search/black_figure_reach.h"

#include "core/movegen.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "core/position_snapshot.h"

bool CanBlackPieceMoveFromTo(TChessboard& b, uint8_t from, uint8_t target) {
    // Minimal form: every pseudo-legal move of the piece that passes the pin rule is tried on
    // the board; uncovering a black slider and the special king and castling routes are not
    // looked at yet, so a few ways to reach the target are missed.
    if (!(b.squares[from] & COLOR_BLACK)) return false;
    TMove moves[64];
    const uint8_t n = GenerateBlackPieceMoves(b, from, moves);
    for (uint8_t i = 0; i < n; ++i) {
        const TMove m = moves[i];
        if ((b.squares[from] & KIND_MASK) == KIND_KING && AbsOf(FileOf(m.to) - FileOf(from)) > 1) continue;
        if (!IsBlackMovePinSafe(b, from, m.to)) continue;
        if (m.to == target) return true;
        CPositionSnapshot keep(b);
        CTemporaryMove move(&b, from, m.to, m.kind & MOVE_KIND_MASK);
        if (DoesPieceAttackSquare(b, target, m.to) && m.to != target) return true;
    }
    return false;
}
