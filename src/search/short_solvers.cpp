#include "search/short_solvers.h"

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"

namespace {

// Every Black reply to the made White move is answered by a mate in one; no reply at all
// counts only when Black is mated.
bool AreAllRepliesMatedInOne(TChessboard& made) {
    TMove replies[256];
    bool anyReply = false;
    auto tryReplies = [&](TMove* list, uint8_t n) {
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* reply = CopyToNextPlySlot(made);
            if (!reply) return false;
            uint8_t r = MakeBlackMove(*reply, list[i], false);
            if (r == MOVE_REFUSED) continue;
            if (r == MOVE_PRUNED) return false;
            anyReply = true;
            if (!WhiteHasMateInOne(*reply)) return false;
        }
        return true;
    };
    if (made.blackKingChecker != NO_SQUARE) {
        if (!tryReplies(replies, GenerateBlackCheckEvasions(made, replies))) return false;
    } else {
        for (int sq = 0; sq < 64; ++sq) {
            if (!(made.squares[sq] & COLOR_BLACK)) continue;
            if (!tryReplies(replies, GenerateBlackPieceMoves(made, uint8_t(sq), replies))) return false;
        }
    }
    return anyReply || made.blackKingChecker != NO_SQUARE;
}

}  // namespace

// Minimal form: a plain exhaustive search of every White move against every Black reply,
// with no register probe.
bool IsMateInTwo(TChessboard& b) {
    TMove moves[256];
    auto tryMoves = [&](uint8_t n) {
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* made = CopyToNextPlySlot(b);
            if (!made) return false;
            if (MakeWhiteMove(*made, moves[i]) == MOVE_REFUSED) continue;
            if (AreAllRepliesMatedInOne(*made)) return true;
        }
        return false;
    };
    if (b.whiteKingChecker != NO_SQUARE) return tryMoves(GenerateWhiteCheckEvasions(b, moves));
    for (int sq = 0; sq < 64; ++sq)
        if ((b.squares[sq] & COLOR_WHITE) && tryMoves(GenerateWhitePieceMoves(b, uint8_t(sq), moves))) return true;
    return false;
}
