#include "core/play_moves.h"

namespace {

// Minimal form: moves the man on the board (with the rook of a castling, the pawn taken
// en passant and the promoted piece), passes the turn and re-derives the position; refuses
// a move without a man of the side to move on its from square, a capture of an own man or
// of a king, a pawn left on its last rank, a castling without its rook and a move that
// leaves the own king attacked. It does not test that the man can reach the square, nor
// the search's heuristic bookkeeping and register probes of the full routines.
uint8_t PlayMoveOnBoard(TChessboard* p, TMove* pMove, bool bWhite)
{
    const uint8_t own = bWhite ? COLOR_WHITE : COLOR_BLACK;
    const uint8_t from = pMove->from, to = pMove->to;
    pMove->score = 0;
    if (from > 63 || to > 63 || from == to || p->pliesLeft == 0)
        return 0;
    const uint8_t piece = p->squares[from];
    if ((piece & own) == 0)
        return 0;
    const uint8_t target = p->squares[to];
    if ((target & own) != 0 || (target & KIND_MASK) == KIND_KING)
        return 0;
    const uint8_t kind = piece & KIND_MASK;
    const uint8_t promotion = pMove->kind & MOVE_KIND_MASK;
    const int lastRank = bWhite ? 7 : 0;
    uint8_t placed = piece;
    if (kind == KIND_PAWN) {
        if (RankOf(to) == lastRank) {
            if (promotion == 0 || promotion == KIND_KING || promotion == KIND_PAWN)
                return 0;
            placed = uint8_t(own | promotion);
        } else if (promotion != 0) {
            return 0;
        }
        if (FileOf(from) != FileOf(to) && target == 0) {
            const uint8_t taken = MakeSquare(FileOf(to), RankOf(from));
            const uint8_t enemyPawn = bWhite ? BLACK_PAWN : WHITE_PAWN;
            if ((p->squares[taken] & ~PAWN_MARK & 0xFF) != enemyPawn)
                return 0;
            p->squares[taken] = 0;
            pMove->score = 1;
        }
        placed &= uint8_t(~PAWN_MARK);
    } else if (promotion != 0) {
        return 0;
    }
    if (kind == KIND_KING) {
        const int df = FileOf(to) - FileOf(from);
        if (df >= 2 || df <= -2) {
            const uint8_t home = bWhite ? 4 : 60;
            if (from != home || (to != home + 2 && to != home - 2) || target != 0)
                return 0;
            const uint8_t rookFrom = to > from ? uint8_t(home + 3) : uint8_t(home - 4);
            const uint8_t rookTo = to > from ? uint8_t(home + 1) : uint8_t(home - 1);
            const uint8_t rook = uint8_t(own | KIND_ROOK);
            if (p->squares[rookFrom] != rook || p->squares[rookTo] != 0 ||
                (to < from && p->squares[home - 3] != 0))
                return 0;
            p->squares[rookFrom] = 0;
            p->squares[rookTo] = rook;
        }
    }
    p->squares[from] = 0;
    p->squares[to] = placed;
    p->lastMove = *pMove;
    --p->pliesLeft;
    if (!p->InitFromSquaresNoThrow(false))
        return 0;
    if (bWhite) {
        if (p->whiteKingFile >= 0 &&
            CollectBlackAttackersOfSquare(*p, p->whiteKingFile, p->whiteKingRank) != NO_SQUARE)
            return 0;
    } else if (p->blackKingFile >= 0 &&
               CollectWhiteAttackersOfSquare(*p, p->blackKingFile, p->blackKingRank) != NO_SQUARE) {
        return 0;
    }
    return 1;
}

}  // namespace

uint8_t PlayWhiteMove(TChessboard* pPosition, TMove* pMove)
{
    return PlayMoveOnBoard(pPosition, pMove, true);
}

uint8_t PlayBlackMove(TChessboard* pPosition, TMove* pMove, uint8_t /*chKnownLegal*/)
{
    return PlayMoveOnBoard(pPosition, pMove, false);
}
