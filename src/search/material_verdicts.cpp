#include "search/material_verdicts.h"

#include "core/attacks.h"
#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "parallel/search_context.h"

namespace {

constexpr uint8_t VERDICT_NO_MATE = 0;
constexpr uint8_t VERDICT_MATE = 1;
constexpr uint8_t VERDICT_LOOK_UP = 255;

inline uint8_t Verdict(bool mate) { return mate ? VERDICT_MATE : VERDICT_NO_MATE; }

// Every Black reply to the made White move is answered by a mate in one; no reply at all
// counts only when Black is in check.
bool AreAllRepliesMated(TChessboard& made) {
    TMove replies[256];
    bool anyReply = false;
    // false: a reply that holds (or is pruned) ends the trial of the White move.
    auto tryReplies = [&](TMove* list, uint8_t n) {
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* reply = CopyToNextPlySlot(made);
            if (!reply) return false;
            uint8_t r = MakeBlackMove(*reply, list[i], false);
            if (r == MOVE_REFUSED) continue;
            if (r != MOVE_MADE || !WhiteHasMateInOneNotingMove(*reply)) return false;
            anyReply = true;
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
        if (made.playFlags & PLAY_ONE_COLOR_MASK) {
            uint8_t k = made.GetBlackKingSquare();
            replies[0] = TMove{k, k, 0, 0};
            if (!tryReplies(replies, 1)) return false;
        }
    }
    return anyReply || made.blackKingChecker != NO_SQUARE;
}

// The mate-in-two route of the verdicts, by the plies left.
bool HasMateInTwoByPlies(TChessboard& b) {
    if (b.pliesLeft == 1) return WhiteHasMateInOneNotingMove(b);
    if (b.pliesLeft <= 3) return WhiteHasPlainMateInTwo(b);
    TChessboard* copy = GetNextPlySlot(b);
    if (!copy) return WhiteHasPlainMateInTwo(b);
    *copy = b;
    copy->pliesLeft = 3;
    copy->parent = b.parent;
    return WhiteHasPlainMateInTwo(*copy);
}

}  // namespace

bool WhiteHasPlainMateInTwo(TChessboard& b) {
    TMove moves[256];
    auto tryMoves = [&](uint8_t n) {
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* made = CopyToNextPlySlot(b);
            if (!made) return false;
            if (MakeWhiteMove(*made, moves[i]) == MOVE_REFUSED) continue;
            if (AreAllRepliesMated(*made)) return true;
        }
        return false;
    };
    if (b.whiteKingChecker != NO_SQUARE) return tryMoves(GenerateWhiteCheckEvasions(b, moves));
    for (int sq = 0; sq < 64; ++sq)
        if ((b.squares[sq] & COLOR_WHITE) && tryMoves(GenerateWhitePieceMoves(b, uint8_t(sq), moves))) return true;
    return false;
}

uint8_t GetMaterialMateVerdict(TChessboard& b) {
    const int w = b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights + b.whitePawns;
    const int bl = b.blackQueens + b.blackRooks + b.blackBishops + b.blackKnights + b.blackPawns;
    const bool whiteMinorOnly = w == 1 && (b.whiteBishops == 1 || b.whiteKnights == 1);
    if (w == 0) return VERDICT_NO_MATE;
    if (w + bl == 1) return whiteMinorOnly ? VERDICT_NO_MATE : VERDICT_LOOK_UP;
    if (w + bl == 2) {
        if (b.whiteKnights == 2) return Verdict(WhiteHasMateInOne(b));
        if (bl == 0) return VERDICT_LOOK_UP;
        if (b.whiteQueens || b.whiteRooks || b.whitePawns) return VERDICT_LOOK_UP;
        if (b.whiteKnights == 1 && b.blackPawns == 1) return VERDICT_LOOK_UP;
        if (b.blackQueens == 1) return VERDICT_NO_MATE;
        return Verdict(WhiteHasMateInOne(b));
    }
    if (w + bl == 3) {
        if (w == 1) {
            if (!whiteMinorOnly) return VERDICT_LOOK_UP;
            if (b.blackPawns == 0)
                return IsEdgeSquare(b.blackKingFile, b.blackKingRank) ? Verdict(WhiteHasMateInOne(b)) : VERDICT_NO_MATE;
            if (b.whiteKnights) return VERDICT_LOOK_UP;
            if (b.blackQueens == 0 && b.blackRooks == 0) return VERDICT_LOOK_UP;
            return Verdict(HasMateInTwoByPlies(b));
        }
        if (w == 2) {
            if (b.whiteKnights != 2) return VERDICT_LOOK_UP;
            if (b.blackQueens) return Verdict(WhiteHasMateInOne(b));
            if (b.blackRooks) return Verdict(HasMateInTwoByPlies(b));
            return VERDICT_LOOK_UP;
        }
        return VERDICT_LOOK_UP;
    }
    if (b.whiteKnights == 2 && w == 2 && b.blackPawns == 0 && b.blackBishops == 0 && b.blackKnights == 0)
        return Verdict(WhiteHasMateInOne(b));
    return VERDICT_LOOK_UP;
}
