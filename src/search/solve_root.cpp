// The single-thread root solves: SolveRoot and its logging twin SolveRootWithLog, one
// template. The root moves are prepared, a quick pass decides what the short solvers and the
// register can, and the passes with and without heuristics search every undecided move
// through the Black-to-move node.
#include <atomic>

#include "search/analysis_moves.h"
#include "core/mate_in_one.h"
#include "forcedmate/forced_mate_root.h"
#include "heuristics/heuristic_selection.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/moves_log.h"
#include "parallel/progress.h"
#include "parallel/search_context.h"
#include "platform/clock.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "search/mate_search.h"
#include "search/move_generation_steps.h"
#include "search/root_quick_tests.h"
#include "search/short_solvers.h"

namespace {

constexpr uint8_t STATUS_UNDECIDED = 255;
constexpr uint8_t STATUS_KEY = 1;
constexpr uint8_t STATUS_ILLEGAL = 254;

int16_t WorkerIndex(const TChessboard& b) { return b.context ? b.context->m_SearchData.m_nThreadIndex : 0; }

bool StopsAtFirstKey(const TChessProblem* p) {
    return p && !(p->m_chSolveMode & SOLVE_MODE_ALL_SOLUTIONS) && (p->m_chSolveMode & SOLVE_MODE_FIRST_SOLUTION);
}

// The stop rules on the number of keys (dual, three, four solutions).
bool IsKeyCountStopMet(const TChessProblem* p, size_t keys) {
    if (!p) return false;
    return ((p->m_nOptions & OPTION_STOPONDUAL) && keys >= 2) || ((p->m_nOptions & OPTION_STOPON3SOL) && keys >= 3) ||
           ((p->m_nOptions & OPTION_STOPON4SOL) && keys >= 4);
}

// Records a key: the caller's list (once), the problem's solutions and its callback.
void RecordKey(TChessboard& root, const TChessboard* pAfter, TMove move, CMoveVector* pResults) {
    move.score = 0;
    move.kind &= MOVE_KIND_MASK;
    if (pResults && !pResults->Contains(move)) pResults->AddMove(move);
    TChessProblem* p = root.problem;
    if (!p) return;
    p->AddSolutionMove(move);
    if (p->m_fnSolutionFound) {
        char text[8] = {};
        if (pAfter) pAfter->GetLastMoveTextToBuffer(text);
        p->m_fnSolutionFound(move.AsUint32(), text, p->GetId(), p->GetDescription());
    }
}

// Records a key and tells whether the run ends with it: the first key when only one is
// wanted, or a key count that one of the stop options names.
bool RecordKeyAndTestStop(TChessboard& root, const TChessboard* pAfter, TMove move, CMoveVector* pResults) {
    RecordKey(root, pAfter, move, pResults);
    const TChessProblem* p = root.problem;
    return StopsAtFirstKey(p) || (p && IsKeyCountStopMet(p, p->CopySolutions().size()));
}

template <bool LogMoves>
int8_t SolveRootTemplate(TChessboard& root, uint16_t plies, CMoveVector* pResults, const TSolveRootOptions& options) {
    // Minimal form: no thread proposal is made yet, so m_bAllowThreadProposal is not read.
    const bool freshRegister = options.m_bFreshRegister;
    const bool prepareOnly = options.m_bPrepareOnly;
    const uint8_t firstPass = options.m_chFirstPass;
    TChessProblem* problem = root.problem;
    TSearchContext* ctx = root.context;
    const int16_t worker = WorkerIndex(root);

    // Set-up.
    if (ctx && root.pliesLeft == root.rootPlies) {
        if (!problem || !problem->IsGameLineStart()) ctx->m_SearchData.ResetForRun(true);
        ctx->m_SearchData.m_pRootPos = &root;
    }
    if (ctx) {
        ctx->m_SearchData.m_bRunStopped = 0;
        ctx->m_SearchData.m_nThreadIndex = 0;
    }
    if (problem) {
        const bool clear = g_Settings.ClearRegisterOnStartSolving && freshRegister;
        if (clear) problem->m_TempRegister.Clear(0, true);
        // The bucket count by the plies at the root of the problem's start position.
        const TChessboard* start = problem->GetRootBoard();
        const uint16_t startPlies = start && start->rootPlies ? start->rootPlies : plies;
        const uint32_t buckets = startPlies < 15 ? 16384u
                                 : (startPlies < 23 || g_Settings.TempRegLimitMB <= 8192) ? 524288u
                                                                                            : 4194304u;
        if (problem->m_TempRegister.m_nBucketCountSetting != buckets) problem->m_TempRegister.Resize(buckets, true);
    }
    root.pliesLeft = plies;
    if (!root.parent) root.rootPlies = plies;
    root.pass = firstPass;

    // Root moves.
    TMove moves[256];
    uint8_t count = GenerateWhiteMovesForAnalysis(root, moves);
    if (plies == 1) {
        // One ply: only White's checking moves can mate (kept in generation order).
        uint8_t kept = 0;
        for (uint8_t i = 0; i < count; ++i) {
            TChessboard* c = CopyToNextPlySlot(root);
            TMove m = moves[i];
            if (c && MakeWhiteMove(*c, m) != MOVE_REFUSED && c->blackKingChecker != NO_SQUARE) moves[kept++] = moves[i];
        }
        count = kept;
    }
    bool keyFound = false;
    if (plies > 3 && root.pliesLeft == root.rootPlies) {
        TMove established[256];
        uint8_t nEstablished = 0;
        if (plies < 6) count = ScoreAndSortWhiteMoves(root, count, moves);
        else count = PrepareRootMoves(root, count, moves, established, &nEstablished);
        for (uint8_t i = 0; i < nEstablished; ++i) {
            keyFound = true;
            if (RecordKeyAndTestStop(root, nullptr, established[i], pResults)) return 1;
        }
        if (problem && (problem->m_nRequiredHeur & ~root.Heur)) return ROOT_REQUIRES_HEURISTICS;
        if (prepareOnly) return ROOT_PREPARED_ONLY;
        if (problem) problem->StampSolveStartTick();
    } else if (prepareOnly) {
        return ROOT_PREPARED_ONLY;
    }

    // Status bytes, the root tables.
    uint8_t status[256];
    for (uint8_t i = 0; i < count; ++i) status[i] = STATUS_UNDECIDED;
    if (ctx && plies < TSearchData::PLY_SLOTS) {
        ctx->m_SearchData.m_aPathMoveCount[plies] = count;
        ctx->m_SearchData.m_aPathMoves[plies] = moves;
    }
    if (problem && !problem->IsGameLineStart()) problem->m_nTotal.store(count, std::memory_order_relaxed);

    // First pass: the quick pass unless the register starts fresh.
    uint8_t pass = (g_Settings.ClearRegisterOnStartSolving && freshRegister) ? firstPass : 0;
    // Without heuristics a pass with heuristics would repeat the pass without them.
    auto passAfterQuick = [&]() -> uint8_t { return (root.Heur == 0 || firstPass == 2) ? 2 : 1; };
    if (pass == 1 && root.Heur == 0) pass = 2;

    bool stopped = false;
    while (pass <= 2 && !stopped) {
        // Pass 2 (without heuristics) is skipped when the caller stops without it (unless an
        // edge heuristic is set) or the context does not run it. With heuristics set, relaxed
        // ones run as pass 1 once more while they can be relaxed; else they are dropped.
        if (pass == 2 && options.m_bStopWithoutPass2 &&
            !(root.Heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
            break;
        if (pass == 2 && root.Heur != 0) {
            if (root.pliesLeft > 1 && (!keyFound || (problem && !problem->m_bStopRelaxHeuristicsOnFirstSolution)) &&
                TryRelaxSpecialHeuristics(root)) {
                pass = 1;
            } else {
                root.Heur = 0;
                root.HeurParams = 0;
            }
        }
        if (pass == 2 && ctx && !ctx->m_SearchData.m_bRunPass2) break;
        root.pass = pass;
        bool anyUndecided = false;
        for (uint8_t i = 0; i < count; ++i)
            if (status[i] != STATUS_KEY && status[i] != STATUS_ILLEGAL && status[i] != 0) anyUndecided = true;
        if (!anyUndecided) break;

        for (uint8_t k = 0; k < count; ++k) {
            // The solve state.
            if (problem && problem->m_chSolveState.load(std::memory_order_relaxed) != SOLVE_RUN) {
                if (problem->IsPauseMeantFor(worker) && problem->WaitWhilePaused(worker)) stopped = true;
                if (problem->IsStopMeantFor(worker)) stopped = true;
                if (stopped) break;
                if (problem->IsSkipMeantFor(worker)) problem->RestoreSavedSolveState();
            }
            if (status[k] == STATUS_KEY || status[k] == STATUS_ILLEGAL || status[k] == 0) continue;
            if (ctx) {
                ctx->m_SearchData.m_CurrentRootMove = moves[k];
                if (plies < TSearchData::PLY_SLOTS) {
                    ctx->m_SearchData.m_aPathIndex[plies] = k;
                    ctx->m_SearchData.m_aPathAux[plies] = k;
                }
            }
            // Passes with heuristics under SH_FINDFORCEDMATE: the forced-mate search decides
            // the move or leaves it to later passes.
            if (pass == 1 && (root.Heur & SH_FINDFORCEDMATE) && plies > 3) {
                const uint32_t heur = root.Heur, heurParams = root.HeurParams;
                const bool forced = RunFindForcedMate<0>(root);
                root.Heur = heur;
                root.HeurParams = heurParams;
                if (forced) {
                    status[k] = STATUS_KEY;
                    keyFound = true;
                    if (RecordKeyAndTestStop(root, nullptr, moves[k], pResults)) return 1;
                }
                continue;
            }
            TChessboard* child = CopyToNextPlySlot(root);
            if (!child) return SEARCH_NO_MATE;
            TMove move = moves[k];
            if (MakeWhiteMove(*child, move) == MOVE_REFUSED) {
                status[k] = STATUS_ILLEGAL;
                continue;
            }
            if constexpr (LogMoves) WriteMoveToMovesLog(*child, move, true);
            TSearchResult r;
            if (pass == 0 && plies >= 2) {
                r = IsRootMoveProvedByQuickTests(*child) == 1 ? SEARCH_MATE : SEARCH_UNDECIDED;
            } else {
                r = FindBlackDefence<0, LogMoves>(*child);
                if (ctx && ctx->m_SearchData.m_bRunStopped && r != SEARCH_MATE) {
                    stopped = true;
                    break;
                }
            }
            if constexpr (LogMoves) WriteResultToMovesLog(*child, r);
            if (pass != 0) status[k] = uint8_t(r);
            if (r >= SEARCH_MATE) {
                status[k] = STATUS_KEY;
                keyFound = true;
                if (RecordKeyAndTestStop(root, child, moves[k], pResults)) return 1;
            } else if (r == SEARCH_NO_MATE && pass != 0) {
                status[k] = 0;
            }
            if (problem && pass != 0) problem->AdvanceProgress();
            if (pResults) {
                if (TProgressCallback pfn = GetProgressCallback()) pfn(&root, nullptr);
            }
        }
        if (problem && problem->IsSkipMeantFor(worker)) problem->RestoreSavedSolveState();
        pass = pass == 0 ? passAfterQuick() : uint8_t(pass + 1);
    }

    // End.
    if (root.pass > 2) root.pass = 2;
    if (stopped && ctx) ctx->m_SearchData.m_bRunStopped = 1;
    // Minimal form: the problem record has no completion callback of its own, so
    // m_bCallCompletion calls nothing; the solution callback must not be called for it (a
    // caller would take the call for one more key).
    return keyFound ? 1 : 0;
}

}  // namespace

int8_t SolveRoot(TChessboard& root, uint16_t plies, CMoveVector* pResults, const TSolveRootOptions& options) {
    return SolveRootTemplate<false>(root, plies, pResults, options);
}

int8_t SolveRootWithLog(TChessboard& root, uint16_t plies, CMoveVector* pResults, const TSolveRootOptions& options) {
    return SolveRootTemplate<true>(root, plies, pResults, options);
}
