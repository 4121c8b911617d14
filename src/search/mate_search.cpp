#include "search/mate_search.h"

#include <atomic>

#include "search/analysis_moves.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "heuristics/heuristic_selection.h"
#include "heuristics/move_filter.h"
#include "parallel/moves_log.h"
#include "parallel/progress.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "search/black_reply_ordering.h"
#include "search/castling_rights.h"
#include "search/move_generation_steps.h"
#include "search/quicker_mate.h"
#include "search/repetition_tests.h"
#include "heuristics/heuristic_bits.h"
#include "search/short_solvers.h"
#include "registers/temporary_register.h"

namespace {

constexpr uint8_t MOVE_LIST_CAPACITY = 255;

inline int16_t WorkerIndex(const TChessboard& b) { return b.context ? b.context->m_SearchData.m_nThreadIndex : 0; }

// The answer of the node's solve-state poll.
enum class EPoll : uint8_t { Go, Stop };

// Polls the problem's solve state before a move: waits out a pause meant for this worker
// and reports a stop (or a skip) meant for it. A skip ends the node as a stop does; the
// root consumes the request.
EPoll PollSolveState(TChessboard& b) {
    TChessProblem* p = b.problem;
    if (!p || p->m_chSolveState.load(std::memory_order_relaxed) == SOLVE_RUN) return EPoll::Go;
    const int16_t w = WorkerIndex(b);
    if (p->IsPauseMeantFor(w) && p->WaitWhilePaused(w)) {
        if (b.context) b.context->m_SearchData.m_bRunStopped = 1;
        return EPoll::Stop;
    }
    if (p->IsStopMeantFor(w)) {
        if (b.context) b.context->m_SearchData.m_bRunStopped = 1;
        return EPoll::Stop;
    }
    if (p->IsSkipMeantFor(w) && b.pliesLeft < p->m_nSkipLevel) return EPoll::Stop;
    return EPoll::Go;
}

inline bool IsCancelled(const TChessboard& b) {
    return b.context && b.context->m_SearchData.m_chCancelState >= 2;
}

// Records the node's move list in the context's per-ply tables.
inline void RecordPlyList(TChessboard& b, TMove* moves, uint8_t count) {
    if (!b.context || b.pliesLeft >= TSearchData::PLY_SLOTS) return;
    TSearchData& d = b.context->m_SearchData;
    d.m_aPathMoveCount[b.pliesLeft] = count;
    d.m_aPathMoves[b.pliesLeft] = moves;
}

inline void RecordPlyIndex(TChessboard& b, uint8_t index) {
    if (!b.context || b.pliesLeft >= TSearchData::PLY_SLOTS) return;
    b.context->m_SearchData.m_aPathIndex[b.pliesLeft] = index;
    b.context->m_SearchData.m_aPathAux[b.pliesLeft] = index;
}

// Nodes whose White moves are generated whole and passed through the special-heuristics
// filter even at 8 plies or fewer, where the step-wise generator serves otherwise; the
// filter is told of the range as well.
bool IsShallowRange(const TChessboard& b) {
    const uint16_t p = b.pliesLeft;
    if (p == 7 && b.whiteQueens >= 3) return true;
    if (p >= 9 && p <= 10) return true;
    if (p <= 12 && !(b.selectionFlags & 0x20) && b.whiteRooks + b.whiteQueens + b.blackBishops < 4 && p >= 9)
        return true;
    if (p == 13 && (b.selectionFlags & 0x2)) return true;
    return false;
}

// Whether the first repeated ancestor E counts as a repetition at the node.
bool IsCountedRepetition(const TChessboard& b, const TChessboard& e, bool strict, bool inProbe) {
    const uint16_t full = b.problem ? b.problem->m_nPlies : b.rootPlies;
    if (e.pliesLeft > full || e.pliesLeft == 0) return false;
    if (!strict) return true;
    if (b.pliesLeft <= 13) return false;
    const uint16_t cycle = uint16_t(e.pliesLeft - (b.pliesLeft - 1));
    if ((cycle <= 4 && !inProbe) || b.pliesLeft > 15) return true;
    // 14 or 15 plies with a longer cycle or inside a probe: only a third occurrence counts.
    const TChessboard* earlier = FindRepeatedAncestor(e);
    return earlier && earlier->pliesLeft <= full && earlier->pliesLeft != 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// White to move

template <int Mode, bool LogMoves, bool ProbeRegisters>
TSearchResult FindMate(TChessboard& b, uint8_t probe) {
    TChessProblem* problem = b.problem;
    TSearchData* data = b.context ? &b.context->m_SearchData : nullptr;
    const uint16_t plies = b.pliesLeft;
    auto finish = [&](TSearchResult r) {
        if constexpr (LogMoves) WriteResultToMovesLog(b, r);
        return r;
    };

    // Minimal form: the precalculated data would be probed first; no table is ever found
    // yet, so the probe goes on to the temporary register.
    // Temporary register.
    if constexpr (ProbeRegisters) {
        if (probe && problem && b.rootPlies >= 10 && plies >= 3 && IsPlacementComplete(b)) {
            const uint8_t r = ProbeTemporaryRegisterWithHeuristics(b, plies);
            if (r == REGISTER_MATE || r == REGISTER_LONGER_MATE) return finish(SEARCH_MATE);
            if (r == REGISTER_NO_MATE) return finish(SEARCH_NO_MATE);
            if (r == REGISTER_DOUBTFUL && b.pass != 2) return finish(SEARCH_DOUBTFUL);
        }
    }

    // Node counter and mate in one.
    if (plies <= 3 && problem) problem->m_nNodes.fetch_add(1, std::memory_order_relaxed);
    if (plies <= 1) return finish(WhiteHasMateInOne(b) ? SEARCH_MATE : SEARCH_NO_MATE);

    // Progress tick at plies 9, 25, 41 ... .
    if (plies % 16 == 9 && (plies == 9 || b.rootPlies - plies > 8)) {
        if (TProgressCallback pfn = GetProgressCallback()) pfn(&b, nullptr);
    }

    // White's move list, step-wise near the leaves, else whole and filtered.
    TMove moves[MOVE_LIST_CAPACITY + 1];
    uint8_t count = 0;
    uint8_t nextSquare = 0;
    bool more = false;
    int doubtful = 0, repetitions = 0;
    const bool shallow = IsShallowRange(b);
    const bool stepwise = plies <= 8 && !shallow;
    if (stepwise) {
        more = GenerateNextWhitePieceMoves(b, moves, &count, &nextSquare);
    } else {
        count = GenerateWhiteMovesForAnalysis(b, moves);
        uint8_t mateFlag = 0, schedulerHint = 0, dlfuRerun = 0;
        count = FilterMovesBySpecialHeuristics(b, count, moves, &mateFlag, &schedulerHint, shallow ? 1 : 0,
                                               &dlfuRerun);
        if (mateFlag) return finish(SEARCH_MATE);
    }

    const bool strictRepetitions = b.pass == 2 || (problem && problem->m_bSafeMode);
    const bool inProbe = data && data->m_nQuickerMateNesting != 0;
    uint16_t* horizon = data && plies < TSearchData::PLY_SLOTS ? &data->m_aRepetitionMark[plies] : nullptr;
    const uint16_t below = data ? data->m_aRepetitionMark[plies - 1] : 0;
    auto raiseHorizon = [&](uint16_t v) {
        if (horizon && v > *horizon) *horizon = v;
    };

    for (;;) {
        RecordPlyList(b, moves, count);
        // The moves of the batch.
        for (uint8_t n = 0; n < count; ++n) {
            if (PollSolveState(b) == EPoll::Stop || IsCancelled(b)) return SEARCH_NO_MATE;
            TChessboard* child = CopyToNextPlySlot(b);
            if (!child) return SEARCH_UNDECIDED;
            TMove move = moves[n];
            if (MakeWhiteMove(*child, move) == MOVE_REFUSED) continue;
            if constexpr (LogMoves) WriteMoveToMovesLog(*child, move, 1);
            // A repetition of an ancestor.
            if (const TChessboard* e = FindRepeatedAncestor(*child)) {
                if (IsCountedRepetition(b, *e, strictRepetitions, inProbe)) {
                    raiseHorizon(e->pliesLeft);
                    ++repetitions;
                    if constexpr (LogMoves) WriteResultToMovesLog(*child, SEARCH_REPETITION);
                    continue;
                }
            }
            RecordPlyIndex(b, n);
            const TSearchResult r = FindBlackDefence<Mode, LogMoves>(*child);
            // Child results.
            if (r >= SEARCH_MATE) {
                // A mating move.
                if constexpr (LogMoves) WriteResultToMovesLog(*child, SEARCH_MATE);
                if (problem && IsRegisterStoreAllowed(b)) StoreInTemporaryRegister(b, plies, true);
                return finish(SEARCH_MATE);
            }
            if (r == SEARCH_DOUBTFUL) {
                ++doubtful;
            } else if (r <= SEARCH_REPETITION) {
                if (r == SEARCH_REPETITION && problem && problem->IsStopMeantFor(WorkerIndex(b))) {
                    if (horizon) *horizon = b.rootPlies;
                    return finish(SEARCH_REPETITION);
                }
                if (data) raiseHorizon(data->m_aRepetitionMark[plies - 1]);
                ++repetitions;
            }
        }
        // The next batch of the step-wise generator.
        if (!more) break;
        count = 0;
        more = GenerateNextWhitePieceMoves(b, moves, &count, &nextSquare);
        if (!more) break;
    }

    // End of the node.
    if (PollSolveState(b) == EPoll::Stop || IsCancelled(b)) return SEARCH_NO_MATE;
    if (problem && problem->m_chSolveState.load(std::memory_order_relaxed) >= SOLVE_SKIP) {
        const int16_t v = problem->m_shSolveValue.load(std::memory_order_relaxed);
        if (v == SOLVE_ALL_THREADS || v == WorkerIndex(b)) return SEARCH_NO_MATE;
    }
    const bool mayStore = problem && IsRegisterStoreAllowed(b);
    if (strictRepetitions) {
        const uint16_t h = horizon ? *horizon : 0;
        if (plies < h) {
            raiseHorizon(below);
            return finish(SEARCH_REPETITION);
        }
        if (doubtful == 0 && h == 0) {
            if (mayStore) StoreInTemporaryRegister(b, plies, false);
            return finish(SEARCH_NO_MATE);
        }
        if (mayStore) {
            if (b.Heur != 0) StoreDoubtfulInTemporaryRegister(b, plies);
            else if (doubtful == 0) StoreInTemporaryRegister(b, plies, false);
        }
        return finish(doubtful == 0 && b.Heur == 0 ? SEARCH_NO_MATE : SEARCH_DOUBTFUL);
    }
    TSearchResult r = SEARCH_NO_MATE;
    if (repetitions) {
        ++doubtful;
        raiseHorizon(below);
        r = SEARCH_REPETITION;
    } else if (doubtful) {
        r = SEARCH_DOUBTFUL;
    }
    if (mayStore) {
        if (doubtful == 0) StoreInTemporaryRegister(b, plies, false);
        else StoreDoubtfulInTemporaryRegister(b, plies);
    }
    return finish(r);
}

// ---------------------------------------------------------------------------------------
// Black to move

template <int Mode, bool LogMoves>
TSearchResult FindBlackDefence(TChessboard& b) {
    // A cancelled search ends here.
    if (IsCancelled(b)) return SEARCH_NO_MATE;
    // No plies left.
    if (b.pliesLeft == 0) {
        if (b.blackKingChecker == NO_SQUARE) return SEARCH_NO_MATE;
        return CanBlackEscapeCheck(b) ? SEARCH_NO_MATE : SEARCH_MATE;
    }

    TMove replies[MOVE_LIST_CAPACITY + 1];
    uint8_t count = 0;
    uint8_t nextSquare = 0;
    bool lazy = false;
    bool known = false;  // replies come from the ordering: made without the legality test
    const bool inCheck = b.blackKingChecker != NO_SQUARE;

    // Replies: lazily one black piece at a time below 4 plies, else all and ordered.
    auto nextBatch = [&]() -> bool {
        while (nextSquare < 64) {
            const uint8_t sq = nextSquare++;
            if (!(b.squares[sq] & COLOR_BLACK)) continue;
            count = GenerateBlackPieceMoves(b, sq, replies);
            if (count) return true;
        }
        return false;
    };
    if (b.pliesLeft < 4) {
        if (inCheck) {
            count = GenerateBlackCheckEvasions(b, replies);
        } else {
            lazy = true;
            if (!nextBatch()) count = 0;
        }
    } else {
        count = GenerateBlackMovesForAnalysis(b, replies, false);
        const int ordered = OrderBlackRepliesVerified(b, count, replies);
        if (ordered < 0) {
            if (ordered == -1) return SEARCH_DOUBTFUL;
            if (ordered == -2) return SEARCH_NO_MATE;
            return SEARCH_DOUBTFUL;
        }
        count = uint8_t(ordered);
        known = true;
    }
    // One-colour pass.
    if ((b.playFlags & PLAY_ONE_COLOR_MASK) && !inCheck && count < MOVE_LIST_CAPACITY) {
        const uint8_t k = b.GetBlackKingSquare();
        replies[count++] = TMove{k, k, 0, 0};
    }

    bool anyLegal = false;
    for (;;) {
        RecordPlyList(b, replies, count);
        for (uint8_t j = 0; j < count; ++j) {
            if (PollSolveState(b) == EPoll::Stop || IsCancelled(b)) return SEARCH_NO_MATE;
            TChessboard* child = CopyToNextPlySlot(b);
            if (!child) return SEARCH_UNDECIDED;
            TMove reply = replies[j];
            const uint8_t made = MakeBlackMoveForAnalysis(*child, reply, known);
            if (made == MOVE_REFUSED) continue;
            anyLegal = true;
            RecordPlyIndex(b, j);
            if constexpr (LogMoves) WriteMoveToMovesLog(*child, reply, made != MOVE_PRUNED);
            if (made == MOVE_PRUNED) return SEARCH_NO_MATE;
            // The temporary register.
            if (b.pliesLeft > 2 && b.rootPlies > 9 && child->pliesLeft > 2 && b.problem && IsPlacementComplete(*child)) {
                const uint8_t known = ProbeTemporaryRegisterWithHeuristics(*child, child->pliesLeft);
                if (known == REGISTER_NO_MATE) {
                    if constexpr (LogMoves) WriteResultToMovesLog(b, SEARCH_NO_MATE);
                    return SEARCH_NO_MATE;
                }
                if (known == REGISTER_DOUBTFUL && b.pass != 2) {
                    if constexpr (LogMoves) WriteResultToMovesLog(b, SEARCH_DOUBTFUL);
                    return SEARCH_DOUBTFUL;
                }
                if (known == REGISTER_MATE) {
                    if constexpr (LogMoves) WriteTextToMovesLog(b, "Mate found (pos.in temp.reg.)");
                    continue;
                }
            }
            // A quicker mate (the precalculated data never covers a position yet).
            if (b.pliesLeft > 2 && !(child->Heur & SH_ZUGZWANGTRIANGLES) && FindQuickerMate(*child)) {
                if constexpr (LogMoves) {
                    if (b.context && b.context->m_SearchData.m_bAdditionalMovesUsed)
                        WriteTextToMovesLog(b, "QuickerMate with AdditionalMoves found (with glob.reg./Nalimov lookup)");
                }
                continue;
            }
            // Deep search.
            const TSearchResult r = FindMate<Mode == 1 ? 2 : Mode, LogMoves, true>(*child, 1);
            if (r == SEARCH_NO_MATE || r == SEARCH_DOUBTFUL || r == SEARCH_UNDECIDED) {
                if constexpr (LogMoves) WriteResultToMovesLog(b, r);
                return r;
            }
            if (r <= SEARCH_REPETITION) {
                // A repetition whose ancestor lies above this node goes up; else it
                // stayed inside this subtree.
                TSearchData* d = b.context ? &b.context->m_SearchData : nullptr;
                if (d && b.pliesLeft < TSearchData::PLY_SLOTS && d->m_aRepetitionMark[b.pliesLeft - 1] > b.pliesLeft) {
                    d->m_aRepetitionMark[b.pliesLeft] = d->m_aRepetitionMark[b.pliesLeft - 1];
                    return r;
                }
                return b.pass == 1 ? SEARCH_DOUBTFUL : SEARCH_NO_MATE;
            }
        }
        if (PollSolveState(b) == EPoll::Stop || IsCancelled(b)) return SEARCH_NO_MATE;
        if (!lazy || !nextBatch()) break;
    }
    // Every legal reply is mated; without one, checkmate or stalemate.
    if (anyLegal) return SEARCH_MATE;
    return inCheck ? SEARCH_MATE : SEARCH_NO_MATE;
}

template TSearchResult FindMate<0, false, true>(TChessboard&, uint8_t);
template TSearchResult FindMate<0, true, true>(TChessboard&, uint8_t);
template TSearchResult FindMate<0, false, false>(TChessboard&, uint8_t);
template TSearchResult FindMate<2, false, true>(TChessboard&, uint8_t);
template TSearchResult FindMate<2, true, true>(TChessboard&, uint8_t);
template TSearchResult FindBlackDefence<0, false>(TChessboard&);
template TSearchResult FindBlackDefence<0, true>(TChessboard&);
template TSearchResult FindBlackDefence<1, false>(TChessboard&);
template TSearchResult FindBlackDefence<2, false>(TChessboard&);
