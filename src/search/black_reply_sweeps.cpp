#include "search/black_reply_sweeps.h"

#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "search/short_solvers.h"

bool IsEveryBlackReplyMatedInTwo(TChessboard& position) {
    const bool inCheck = position.blackKingChecker != NO_SQUARE;
    bool anyReply = false;
    TMove moves[256];
    auto answerAll = [&](uint8_t n) {
        for (int i = 0; i < n; ++i) {
            TChessboard* child = CopyToNextPlySlot(position);
            if (!child) return false;
            const uint8_t made = MakeBlackMove(*child, moves[i]);
            if (made == MOVE_REFUSED) continue;
            anyReply = true;
            if (made == MOVE_PRUNED) return false;
            if (!WhiteHasMateInOne(*child) && !IsMateInTwo(*child)) return false;
        }
        return true;
    };
    if (inCheck) {
        if (!answerAll(GenerateBlackCheckEvasions(position, moves))) return false;
    } else {
        for (int sq = 0; sq < 64; ++sq) {
            if (!(position.squares[sq] & COLOR_BLACK)) continue;
            if (!answerAll(GenerateBlackPieceMoves(position, uint8_t(sq), moves))) return false;
        }
    }
    return anyReply || inCheck;
}
