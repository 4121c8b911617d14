#include "core/mate_in_one.h"

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "parallel/search_context.h"

namespace {

template <bool Noting>
bool HasMateInOne(TChessboard& b) {
    TMove moves[256];
    auto tryMoves = [&](uint8_t n) {
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* made = CopyToNextPlySlot(b);
            if (!made) return false;
            if (MakeWhiteMoveForMateTest(*made, moves[i]) == MOVE_REFUSED) continue;
            if (made->blackKingChecker != NO_SQUARE && CanBlackEscapeCheck(*made) == 0) {
                if constexpr (Noting)
                    if (b.context) b.context->m_MatingMove = moves[i];
                return true;
            }
        }
        return false;
    };
    if (b.whiteKingChecker != NO_SQUARE) return tryMoves(GenerateWhiteCheckEvasions(b, moves));
    for (int sq = 0; sq < 64; ++sq)
        if ((b.squares[sq] & COLOR_WHITE) && tryMoves(GenerateWhitePieceMoves(b, uint8_t(sq), moves))) return true;
    return false;
}

}  // namespace

bool WhiteHasMateInOne(TChessboard& b) { return HasMateInOne<false>(b); }
bool WhiteHasMateInOneNotingMove(TChessboard& b) { return HasMateInOne<true>(b); }
