#include "search/short_solvers.h"

#include <cstring>

#include "search/analysis_moves.h"
#include "core/mate_in_one.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "registers/register_table.h"
#include "search/black_reply_ordering.h"
#include "search/castling_rights.h"
#include "search/one_colour_play.h"
#include "search/repetition_tests.h"

namespace {

// The castling value the placement of one side suggests (2 for the rook on the a-file, 1
// for the one on the h-file, king and rooks on their home squares) is the real one.
bool IsCastlingStateImplied(const TChessboard& b, bool white) {
    const uint8_t e = white ? 4 : 60, a = uint8_t(e - 4), h = uint8_t(e + 3);
    const uint8_t king = white ? WHITE_KING : BLACK_KING, rook = white ? WHITE_ROOK : BLACK_ROOK;
    if (b.squares[e] != king || (b.squares[a] != rook && b.squares[h] != rook)) return true;
    const int implied = (b.squares[a] == rook ? 2 : 0) + (b.squares[h] == rook ? 1 : 0);
    return implied == GetCastlingCode(b, white);
}

// The register key of the placement; callers hold a COneColourMarker so that one-colour
// play is marked in it.
TChessboardRegisterItem MakeKey(const TChessboard& b) {
    TChessboardRegisterItem key;
    std::memcpy(key.m_aSquares, b.squares, 64);
    return key;
}

// Mate within 3 plies of a position that may have more plies left: a copy limited to 3
// plies in the next slot (parent kept).
bool IsMateInTwoCapped(TChessboard& b) {
    if (b.pliesLeft <= 3) {
        if (b.pliesLeft == 1) return WhiteHasMateInOne(b);
        return IsMateInTwo(b);
    }
    TChessboard* c = GetNextPlySlot(b);
    if (!c) return false;
    *c = b;
    c->pliesLeft = 3;
    return IsMateInTwo(*c);
}

// One level of the short solvers: a White move after which every legal reply is answered
// by `answer`. *pNoStore is set when the ordering marked the run as not to be stored.
template <typename FAnswer>
bool FindMatingWhiteMove(TChessboard& b, FAnswer&& answer, bool* pNoStore) {
    TMove moves[256];
    const uint8_t count = GenerateWhiteMovesForAnalysis(b, moves);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard* made = CopyToNextPlySlot(b);
        if (!made) return false;
        TMove m = moves[i];
        if (MakeWhiteMove(*made, m) == MOVE_REFUSED) continue;
        TMove replies[256];
        const int n = OrderBlackRepliesShortUnverified(*made, GenerateBlackMovesForAnalysis(*made, replies), replies);
        if (n < 0) {
            *pNoStore = true;
            continue;
        }
        bool anyReply = false, refuted = false;
        for (int j = 0; j < n && !refuted; ++j) {
            TChessboard* reply = CopyToNextPlySlot(*made);
            if (!reply) return false;
            const uint8_t r = MakeBlackMoveForAnalysis(*reply, replies[j], false);
            if (r == MOVE_REFUSED) continue;
            anyReply = true;
            if (r == MOVE_PRUNED || !answer(*reply)) refuted = true;
        }
        if (refuted) continue;
        if (anyReply || made->blackKingChecker != NO_SQUARE) return true;
    }
    return false;
}

// The register has room for one more item, after emptying some data when it is full; a
// register of no capacity takes nothing.
bool MakeRoomForItem(TAggregatedTemporaryChessboardRegister& reg) {
    const uint32_t limit = reg.m_nItemCapacity.load(std::memory_order_relaxed);
    if (limit == 0) return false;
    if (reg.GetItemCount() < limit) return true;
    reg.EmptySomeDataWhenRegisterFull(false);
    return reg.GetItemCount() < limit;
}

// The probe rule shared by the short solvers: deep enough a run and a complete placement.
bool MayProbe(TChessboard& b) { return b.rootPlies > 9 && b.problem && IsPlacementComplete(b); }

}  // namespace

bool IsPlacementComplete(const TChessboard& b) {
    if (!b.parent) return true;
    return !CanTakeEnPassantAfterLastMove(b) && IsCastlingStateImplied(b, true) && IsCastlingStateImplied(b, false);
}

uint8_t ProbeTemporaryRegister(TChessboard& b, uint16_t nPlies) {
    if (!b.problem) return REGISTER_UNKNOWN;
    COneColourMarker marker(b);
    const TChessboardRegisterItem key = MakeKey(b);
    return b.problem->m_TempRegister.TTemporaryChessboardRegister<0>::Find(nPlies, key, ComputePositionHash(key));
}

bool IsRegisterStoreAllowed(const TChessboard& b) {
    if (b.rootPlies <= 9 || b.pliesLeft < 3 || !b.problem) return false;
    const TChessProblem* p = b.problem;
    const int16_t w = b.context ? b.context->m_SearchData.m_nThreadIndex : 0;
    if (p->m_chSolveState.load(std::memory_order_relaxed) >= SOLVE_SKIP) {
        const int16_t v = p->m_shSolveValue.load(std::memory_order_relaxed);
        if (v == SOLVE_ALL_THREADS || v == w) return false;
    }
    if (b.context && b.context->m_SearchData.m_chCancelState >= 2) return false;
    return IsPlacementComplete(b);
}

void StoreInTemporaryRegister(TChessboard& b, uint16_t nPlies, bool bMate) {
    if (!b.problem) return;
    TAggregatedTemporaryChessboardRegister& reg = b.problem->m_TempRegister;
    COneColourMarker marker(b);
    if (!MakeRoomForItem(reg)) return;
    reg.TTemporaryChessboardRegister<0>::Insert(nPlies, &b, bMate);
}

uint8_t ProbeTemporaryRegisterWithHeuristics(TChessboard& b, uint16_t nPlies) {
    if (!b.problem) return REGISTER_UNKNOWN;
    COneColourMarker marker(b);
    return b.problem->m_TempRegister.Find(nPlies, MakeKey(b), b.Heur, b.HeurParams);
}

void StoreDoubtfulInTemporaryRegister(TChessboard& b, uint16_t nPlies) {
    if (!b.problem) return;
    TAggregatedTemporaryChessboardRegister& reg = b.problem->m_TempRegister;
    COneColourMarker marker(b);
    if (!MakeRoomForItem(reg)) return;
    reg.InsertIntoSubregister(nPlies, MakeKey(b), b.Heur, b.HeurParams, true);
}

bool IsMateInTwo(TChessboard& b) {
    // The temporary register first.
    const bool inProbe = b.context && b.context->m_SearchData.m_nQuickerMateNesting != 0 &&
                         b.context->m_QuickerMateBound > 0;
    if ((b.pliesLeft >= 3 || inProbe) && MayProbe(b)) {
        const uint8_t r = ProbeTemporaryRegister(b, 3);
        if (r == REGISTER_MATE) return true;
        if (r == REGISTER_NO_MATE) return false;
    }
    // Then the search.
    bool noStore = false;
    const bool mate = FindMatingWhiteMove(b, [](TChessboard& reply) { return WhiteHasMateInOne(reply); }, &noStore);
    // The verdict goes to the register where storing is allowed.
    if (IsRegisterStoreAllowed(b)) StoreInTemporaryRegister(b, 3, mate);
    return mate;
}

bool IsMateInThree(TChessboard& b) {
    if (b.pliesLeft <= 1) return WhiteHasMateInOne(b);
    if (b.pliesLeft <= 4) return IsMateInTwoCapped(b);
    if (MayProbe(b)) {
        const uint8_t r = ProbeTemporaryRegister(b, 5);
        if (r == REGISTER_MATE) return true;
        if (r == REGISTER_NO_MATE) return false;
    }
    bool noStore = false;
    const bool mate = FindMatingWhiteMove(
        b, [](TChessboard& reply) { return reply.pliesLeft == 1 ? WhiteHasMateInOne(reply) : IsMateInTwoCapped(reply); },
        &noStore);
    if ((mate || !noStore) && IsRegisterStoreAllowed(b)) StoreInTemporaryRegister(b, 5, mate);
    return mate;
}

bool IsMateInFour(TChessboard& b) {
    if (b.pliesLeft < 7) return IsMateInThree(b);
    if (MayProbe(b)) {
        const uint8_t r = ProbeTemporaryRegister(b, 7);
        if (r == REGISTER_MATE) return true;
        if (r == REGISTER_NO_MATE) return false;
    }
    bool noStore = false;
    const bool mate = FindMatingWhiteMove(b, [](TChessboard& reply) { return IsMateInThree(reply); }, &noStore);
    if ((mate || !noStore) && IsRegisterStoreAllowed(b)) StoreInTemporaryRegister(b, 7, mate);
    return mate;
}
