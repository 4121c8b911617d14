#pragma once
// The exhaustive mate search: the White-to-move node FindMate, the Black-to-move node
// FindBlackDefence, and the root solves that drive them.
//
// Plies remaining odd = White to move; "#n" is searched with 2n - 1 plies. Every node
// makes its moves on a copy of the position in the next ply slot of its search context,
// so the position handed in is never changed (the root solve restores what it reduced).
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Result of every mate-search routine (a signed byte).
using TSearchResult = int8_t;
inline constexpr TSearchResult SEARCH_MATE = 1;          // White forces mate within the plies
inline constexpr TSearchResult SEARCH_NO_MATE = 0;       // Black has a defence (or the run stopped)
inline constexpr TSearchResult SEARCH_DOUBTFUL = -1;     // no mate found, but something was pruned
inline constexpr TSearchResult SEARCH_UNDECIDED = -2;    // not decided (a child's -2: go on)
inline constexpr TSearchResult SEARCH_REPETITION = -3;   // depends on a repetition up the line
inline constexpr TSearchResult SEARCH_FFM_DEPTH_END = -4;  // end of the forced-mate depth
inline constexpr TSearchResult SEARCH_WORKERS_FAILED = -128;

// Results of the root solves besides 1 (key found) and 0 (no key).
inline constexpr int8_t ROOT_PREPARED_ONLY = int8_t(255);       // -1: prepareOnly, nothing searched
inline constexpr int8_t ROOT_REQUIRES_HEURISTICS = 127;         // Heur lacks the problem's required bits
inline constexpr int8_t ROOT_QUICK_MODE_REFUSAL = int8_t(252);  // -4
// A value -k with k in 2..127 (other than the two above) proposes a run with k threads.

// How a root solve runs. The defaults are a plain solve: every pass, no thread proposal,
// the temporary register as it stands.
struct TSolveRootOptions {
    // Skip the pass without heuristics unless the heuristics in force hold
    // SH_KEEPKINGONTHEEDGE or SH_ASSERTBLACKKINGSURROUNDED.
    bool m_bStopWithoutPass2 = false;
    // The solve may return 252 or -k (thread proposal).
    bool m_bAllowThreadProposal = false;
    // Clear and refill the temporary register before the search.
    bool m_bFreshRegister = false;
    // Return 255 once the root moves are ready.
    bool m_bPrepareOnly = false;
    // The completion notice at the end (the problem record has no completion callback yet,
    // so nothing is called; never the solution callback).
    bool m_bCallCompletion = false;
    // 1 normally, 2 runs every heuristic pass as the pass without heuristics.
    uint8_t m_chFirstPass = 1;
};

// Solves the root position (White to move) in the calling thread. The root must be bound
// to its search context and problem. Keys found are appended to *pResults (when given),
// recorded with TChessProblem::AddSolutionMove (problem->m_vSolutions, the stop rules of
// its options) and reported through problem->m_fnSolutionFound with their long notation.
// A stop (problem solve state 3, e.g. a time limit) ends the passes: the result is then
// 0 unless a key was already found, and the root's search data has m_bRunStopped set,
// so that a stopped run is never mistaken for "no solution".
int8_t SolveRoot(TChessboard& root, uint16_t plies, CMoveVector* pResults, const TSolveRootOptions& options = {});
// The same solve writing every root move and result to the context's moves log.
int8_t SolveRootWithLog(TChessboard& root, uint16_t plies, CMoveVector* pResults,
                        const TSolveRootOptions& options = {});

// White-to-move node. Mode 0 solving, 1 top of a defence analysis, 2 quicker-mate check;
// probe = 1 inside a quicker-mate probe.
template <int Mode, bool LogMoves, bool ProbeRegisters>
TSearchResult FindMate(TChessboard& position, uint8_t probe = 0);
// Black-to-move node: every Black reply is answered by FindMate one ply deeper.
template <int Mode, bool LogMoves>
TSearchResult FindBlackDefence(TChessboard& position);
