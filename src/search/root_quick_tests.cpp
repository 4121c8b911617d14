#include "search/root_quick_tests.h"

#include "search/analysis_moves.h"
#include "core/chessboard.h"
#include "core/mate_in_one.h"
#include "parallel/search_context.h"
#include "registers/temporary_register.h"
#include "search/short_solvers.h"

namespace {

// A sub-register's mate answer: it neither proves the reply mated nor refutes it.
constexpr uint8_t SUBREGISTER_MATE = 253;

// The register may answer for the position (White to move): a deep enough run, plies or
// granted additional moves, a complete placement.
bool MayAskRegister(TChessboard& b) {
    if (b.rootPlies <= 9 || !b.problem) return false;
    const bool granted = b.context && b.context->m_SearchData.m_nQuickerMateNesting != 0 &&
                         b.context->m_SearchData.m_nAdditionalMoves > 0;
    return (b.pliesLeft >= 3 || granted) && IsPlacementComplete(b);
}

// Mate within 3 plies of a position that may have more plies: the position itself with 2
// or 3 plies, else a copy limited to 3 plies whose parent is the position's parent.
bool IsMateInTwoWithinThree(TChessboard& c) {
    if (c.pliesLeft <= 3) return IsMateInTwo(c);
    TChessboard* limited = CopyToNextPlySlot(c);
    if (!limited) return false;
    limited->parent = c.parent;
    limited->pliesLeft = 3;
    return IsMateInTwo(*limited);
}

}  // namespace

TMove FindWhiteMoveWithKnownMate(TChessboard& b) {
    const TMove none{0, 0, 0, 0};
    if (!MayAskRegister(b) || b.pliesLeft < 2) return none;
    TMove moves[256];
    const uint8_t n = GenerateWhiteMovesForAnalysis(b, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* c = CopyToNextPlySlot(b);
        if (!c) return none;
        TMove m = moves[i];
        if (MakeWhiteMove(*c, m) == MOVE_REFUSED) continue;
        const uint8_t r = AreAllBlackRepliesMatedByQuickTests(*c, uint16_t(b.pliesLeft - 2));
        if (r > 0 && r != 255) return moves[i];
    }
    return none;
}

uint8_t AreAllBlackRepliesMatedByQuickTests(TChessboard& b, uint16_t limit) {
    if (limit == 0) limit = b.pliesLeft ? uint16_t(b.pliesLeft - 1) : 0;
    TMove replies[256];
    const uint8_t count = GenerateBlackMovesForAnalysis(b, replies);
    bool anyLegal = false, undecided = false;
    for (uint8_t j = 0; j < count; ++j) {
        TChessboard* c = CopyToNextPlySlot(b);
        if (!c) return 255;
        TMove reply = replies[j];
        const uint8_t made = MakeBlackMoveForAnalysis(*c, reply, false);
        if (made == MOVE_REFUSED) continue;
        anyLegal = true;
        if (made == MOVE_PRUNED) return 0;
        // 1. The register.
        if (MayAskRegister(*c)) {
            const uint8_t r = ProbeTemporaryRegisterWithHeuristics(*c, limit);
            if (r == REGISTER_MATE || r == REGISTER_LONGER_MATE) continue;
            if (r != REGISTER_UNKNOWN && r != SUBREGISTER_MATE) return 0;
        }
        // 2. The short solvers.
        if (limit >= 3) {
            if (c->pliesLeft == 1 ? WhiteHasMateInOne(*c) : IsMateInTwoWithinThree(*c)) continue;
        }
        // 3. Precalculated data.
        // Minimal form: no table covers a position yet, so the reply stays open.
        undecided = true;
    }
    if (!anyLegal) return b.blackKingChecker != NO_SQUARE ? 1 : 0;
    return undecided ? 255 : 1;
}

uint8_t IsRootMoveProvedByQuickTests(TChessboard& b) {
    TMove replies[256];
    const uint8_t count = GenerateBlackMovesForAnalysis(b, replies);
    bool anyLegal = false;
    for (uint8_t j = 0; j < count; ++j) {
        TChessboard* c = CopyToNextPlySlot(b);
        if (!c) return 255;
        TMove reply = replies[j];
        const uint8_t made = MakeBlackMoveForAnalysis(*c, reply, false);
        if (made == MOVE_REFUSED) continue;
        anyLegal = true;
        if (made == MOVE_PRUNED || c->pliesLeft == 0) return 255;
        if (MayAskRegister(*c)) {
            if (ProbeTemporaryRegisterWithHeuristics(*c, c->pliesLeft) == REGISTER_MATE) continue;
            const TMove known = FindWhiteMoveWithKnownMate(*c);
            if (known.from != 0 && known.to != 0) continue;
        }
        if (WhiteHasMateInOne(*c)) continue;
        if (c->pliesLeft < 2) return 255;
        if (IsMateInTwoWithinThree(*c)) continue;
        if (c->pliesLeft >= 4 && IsMateInThree(*c)) continue;
        return 255;
    }
    if (!anyLegal) return b.blackKingChecker != NO_SQUARE ? 1 : 255;
    return 1;
}

uint8_t CountMarkedRootMoves(const TMove* moves, uint8_t count) {
    uint8_t n = 0;
    for (uint8_t i = 0; i < count; ++i)
        if ((moves[i].kind & 0x80) && moves[i].score != 0) ++n;
    return n;
}
