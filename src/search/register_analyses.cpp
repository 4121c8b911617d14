#include "search/register_analyses.h"
#include <memory>

#include "search/analysis_moves.h"
#include "heuristics/heur_params.h"
#include "heuristics/heuristic_bits.h"
#include "search/black_king_zone.h"
#include "search/quicker_mate.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "registers/global/global_register.h"
#include "registers/global/global_register_lookup.h"
#include "registers/temporary_register.h"
#include "search/castling_rights.h"
#include "search/mate_search.h"
#include "search/short_solvers.h"

namespace {

bool IsRecordedMate(uint8_t answer) { return answer >= 1 && answer <= 127; }

// The precalculated data's word on Black's reply Q, asked when neither the registers nor a
// mate in one decided it: 1 refuted (mate within the depth), 0 not refuted (the whole
// answer is then 0), 255 undecided.
uint8_t ProbePrecalculatedData(TChessboard& q, uint16_t depth) {
    // The short Black-reply ordering does not mark the context yet, so a position of few
    // pieces not covered by the selection is left undecided.
    if (!(q.selectionFlags & SELECTION_PRECALC_COVERED)) return REGISTER_PROOF_UNDECIDED;
    TGlobalRegister* pRegister = GetGlobalRegisterForBoard(nullptr, q);
    if (!pRegister) return REGISTER_PROOF_UNDECIDED;
    uint8_t result = REGISTER_PROOF_UNDECIDED;
    if (HasNoCastlingOrEnPassantRights(q)) {
        const uint16_t v = pRegister->IsMateByIndex(q);
        // "Nothing known" is no proof either way.
        if (v != kNoPrecalcData) result = (v == 0 || v > depth) ? 0 : 1;
    }
    MarkGlobalRegisterUsed(nullptr, pRegister, false);
    return result;
}

}  // namespace

bool IsRegisterProbeAllowed(const TChessboard& b) {
    if (b.rootPlies <= 9) return false;
    if (b.pliesLeft > 2) return true;
    return b.context && b.context->m_SearchData.m_nQuickerMateNesting != 0 && b.context->m_QuickerMateBound > 0;
}

bool IsRegisterCompatible(const TChessboard& b) { return IsPlacementComplete(b); }

uint8_t IsBlackMatedByRegisters(TChessboard& p, uint16_t depth) {
    const uint16_t d = depth ? depth : uint16_t(p.pliesLeft - 1);
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = GenerateBlackMovesForAnalysis(p, moves);
    bool anyMade = false, allRefuted = true;
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* q = CopyToNextPlySlot(p);
        if (!q) return REGISTER_PROOF_UNDECIDED;
        TMove m = moves[i];
        const uint8_t made = MakeBlackMoveForAnalysis(*q, m, false);
        if (made == MOVE_REFUSED) continue;
        if (made == MOVE_PRUNED) return 0;
        anyMade = true;
        if (IsRegisterProbeAllowed(*q) && IsRegisterCompatible(*q) && q->problem) {
            const uint8_t a = ProbeTemporaryRegisterWithHeuristics(*q, d == 65535 ? q->pliesLeft : d);
            if (IsRecordedMate(a)) continue;
            if (a != 253 && a != REGISTER_UNKNOWN) return 0;
        }
        if (WhiteHasMateInOne(*q)) continue;
        const uint8_t precalc = ProbePrecalculatedData(*q, d);
        if (precalc == 0) return 0;
        if (precalc != 1) allRefuted = false;
    }
    if (anyMade) return allRefuted ? 1 : REGISTER_PROOF_UNDECIDED;
    return p.blackKingChecker != NO_SQUARE ? 1 : 0;
}

void FindWhiteMateMoveByRegisters(TChessboard& p, TMove& out, uint16_t depth) {
    out = TMove{0, 0, 0, 0};
    const uint16_t a = depth ? depth : p.pliesLeft;
    if (!IsRegisterProbeAllowed(p) || (p.parent && !IsRegisterCompatible(p))) return;
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = GenerateWhiteMovesForAnalysis(p, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* c = CopyToNextPlySlot(p);
        if (!c) return;
        TMove m = moves[i];
        if (MakeWhiteMove(*c, m) == MOVE_REFUSED) continue;
        if (IsBlackMatedByRegisters(*c, uint16_t(a - 2)) == 1) {
            out = moves[i];
            return;
        }
    }
}

void FindWhiteMateMovesByRegisters(TChessboard& p, TMove& out, TMove* pMoves, uint8_t* pCount) {
    const uint16_t a = p.pliesLeft;
    uint8_t count = 0;
    auto finish = [&] {
        if (pMoves) {
            if (pCount) *pCount = count;
            if (count) out = pMoves[0];
        } else if (count == 0) {
            out.from = out.to = out.kind = 0;
        }
    };
    if (!IsRegisterProbeAllowed(p) || (p.parent && !IsRegisterCompatible(p)) || !p.problem) return finish();
    if (!IsRecordedMate(ProbeTemporaryRegisterWithHeuristics(p, a))) return finish();
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = GenerateWhiteMovesForAnalysis(p, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* c = CopyToNextPlySlot(p);
        if (!c) break;
        TMove m = moves[i];
        if (MakeWhiteMove(*c, m) == MOVE_REFUSED) continue;
        if (IsBlackMatedByRegisters(*c, uint16_t(a - 2)) != 1) continue;
        if (!pMoves) {
            out = moves[i];
            return;
        }
        pMoves[count++] = moves[i];
    }
    finish();
}

bool IsMateKnownInRegister(TChessboard& p) {
    if (!IsRegisterCompatible(p) || !p.problem) return false;
    return IsRecordedMate(ProbeTemporaryRegisterWithHeuristics(p, p.pliesLeft));
}

uint8_t FindOnlyBlackDefence(TChessboard& p, TMove& out) {
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = GenerateBlackMovesForAnalysis(p, moves);
    int holding = 0;
    TMove only{0, 0, 0, 0};
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* q = CopyToNextPlySlot(p);
        if (!q) return 0;
        TMove m = moves[i];
        const uint8_t made = MakeBlackMoveForAnalysis(*q, m, false);
        if (made == MOVE_REFUSED) continue;
        bool refuted = false;
        if (made == MOVE_MADE) {
            const uint16_t c = q->pliesLeft;
            refuted = WhiteHasMateInOne(*q);
            if (!refuted && c > 3) {
                TChessboard capped = *q;
                capped.pliesLeft = 3;
                capped.parent = q->parent;
                refuted = IsMateInTwo(capped);
            }
            if (!refuted && c > 5) refuted = IsMateInThree(*q);
            if (!refuted && c > 7) refuted = IsMateInFour(*q);
        }
        if (!refuted) {
            if (++holding == 2) return 0;
            only = moves[i];
        }
    }
    if (holding != 1) return 0;
    out = only;
    return 1;
}

void ListBlackPawnsEscapingQuickMate(TChessboard& p, CSmallSquareSet& pawns) {
    p.Heur = 0;
    const uint8_t k = p.GetBlackKingSquare();
    p.squares[k] = 0;
    const uint8_t free = CountFreeSquaresAroundBlackKing(p);
    p.squares[k] = BLACK_KING;
    if (free < 2 && p.whiteQueens + p.whiteRooks + p.whiteBishops + p.whiteKnights > 1)
        p.Heur = SH_ASSERTBLACKKINGSURROUNDED;
    p.HeurParams = ComputeHeurParams(p);
    pawns.Clear();
    for (int s = 0; s < 64; ++s) {
        if (!IsBlackPawnCode(p.squares[s])) continue;
        TMove moves[16];
        const uint8_t n = GenerateBlackPieceMoves(p, uint8_t(s), moves);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* q = CopyToNextPlySlot(p);
            if (!q) return;
            TMove m = moves[i];
            const uint8_t made = MakeBlackMove(*q, m, false);
            if (made == MOVE_REFUSED) continue;
            if (made == MOVE_PRUNED || !LookForQuickerMate<11>(*q)) {
                pawns.Insert(uint8_t(s));
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Dual-free lines

namespace {

// The nested root solves run against a problem of their own: they must not add solutions
// to the user's problem, call its window, or resize its register from this thread.
thread_local TChessProblem* tl_pScratchProblem = nullptr;

class CScratchSolveProblem {
public:
    explicit CScratchSolveProblem(TChessboard& position) {
        if (tl_pScratchProblem && position.problem == tl_pScratchProblem) return;
        m_pOwned = std::make_unique<TChessProblem>();
        m_pOwned->m_chSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
        m_pOwned->m_nOptions = 0;
        if (position.problem) {
            m_pOwned->m_nPlies = position.problem->m_nPlies;
            if (const TChessboard* root = position.problem->GetRootBoard())
                m_pOwned->GetRootBoard()->rootPlies = root->rootPlies;
        }
        m_pPrevious = tl_pScratchProblem;
        tl_pScratchProblem = m_pOwned.get();
    }
    ~CScratchSolveProblem() {
        if (m_pOwned) tl_pScratchProblem = m_pPrevious;
    }
    TChessProblem* Get() const { return tl_pScratchProblem; }

private:
    std::unique_ptr<TChessProblem> m_pOwned;
    TChessProblem* m_pPrevious = nullptr;
};

// Puts the search data of a context back when the scope ends: the plain block as it was
// (pointers included) and the answer list.
class CSearchDataRestore {
public:
    explicit CSearchDataRestore(TSearchContext* ctx) : m_pContext(ctx) {
        if (ctx) {
            m_pSaved = std::make_unique<TSearchDataBlock>(ctx->m_SearchData);
            m_Answer = ctx->m_SearchData.m_Answer;
        }
    }
    ~CSearchDataRestore() {
        if (!m_pContext) return;
        static_cast<TSearchDataBlock&>(m_pContext->m_SearchData) = *m_pSaved;
        m_pContext->m_SearchData.m_Answer = m_Answer;
    }

private:
    TSearchContext* m_pContext;
    std::unique_ptr<TSearchDataBlock> m_pSaved;
    CMoveVector m_Answer;
};

}  // namespace

bool HasDualFreeVariation(TChessboard& position) {
    if (!position.context) return false;
    CScratchSolveProblem scratch(position);
    CSearchDataRestore restore(position.context);
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = GenerateBlackMovesForAnalysis(position, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard* q = CopyToNextPlySlot(position);
        if (!q) return false;
        TMove m = moves[i];
        const uint8_t made = MakeBlackMoveForAnalysis(*q, m, false);
        if (made == MOVE_REFUSED) continue;
        if (made == MOVE_PRUNED) return false;
        q->problem = scratch.Get();
        CMoveVector keys;
        if (SolveRoot(*q, q->pliesLeft, &keys, {.m_bCallCompletion = true}) == 0) continue;
        if (keys.size() != 1) continue;
        if (q->pliesLeft == 1) return true;
        if (IsDualFreeAfterWhiteMove(*q, keys[0])) return true;
    }
    return false;
}

bool IsDualFreeAfterWhiteMove(TChessboard& position, TMove move) {
    CScratchSolveProblem scratch(position);
    TChessboard* c = CopyToNextPlySlot(position);
    if (!c) return false;
    c->problem = scratch.Get();
    TMove m = move;
    if (MakeWhiteMove(*c, m) == MOVE_REFUSED) return false;
    return HasDualFreeVariation(*c);
}
