#include "heuristics/safe_checks.h"

#include "core/movegen.h"
#include "search/capture_predicates.h"
#include "search/legal_filters.h"
#include "core/position_snapshot.h"
#include "search/white_move_checks.h"

bool HasSafeCheckingMoveForWhitePiece(TChessboard& b, uint8_t square, uint8_t) {
    if (!b.IsWhiteToMove() && b.blackKingChecker != NO_SQUARE) return false;
    if (!(b.squares[square] & COLOR_WHITE)) return false;
    TMove moves[64];
    uint8_t n = GenerateWhitePieceMoves(b, square, moves);
    n = FilterLegalWhiteMoves(b, moves, n);
    for (uint8_t i = 0; i < n; ++i) {
        const TMove m = moves[i];
        if (!DoesWhiteMoveGiveCheck(b, m)) continue;
        CPositionSnapshot keep(b);
        CTemporaryMove move(&b, m.from, m.to, m.kind & MOVE_KIND_MASK);
        b.blackKingChecker = CollectWhiteAttackersOfSquare(b, b.blackKingFile, b.blackKingRank);
        if (!CanBlackCaptureOnSquare(b, int8_t(FileOf(m.to)), int8_t(RankOf(m.to)))) return true;
    }
    return false;
}
