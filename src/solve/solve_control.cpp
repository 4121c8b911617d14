#include "solve/solve_control.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "problems/chess_problem.h"
#include "solve/problem_solve_thread.h"

std::atomic<uint8_t> RegressionRunning{0};
std::atomic<uint8_t> RegressionThreadActive{0};
std::atomic<int32_t> SolveTimeLimitSeconds{-1};
std::atomic<uint8_t> StartSolveMode{0};
std::atomic<uint8_t> SolvedProblemsLookupFlag{0};

namespace {

// The running and stopping sets change together under one lock.
std::shared_mutex RunningSetLock;
std::set<uint32_t> RunningProblemSet;
std::set<uint32_t> StoppingProblemSet;

}  // namespace

void SetProblemRunning(bool bRunning, uint32_t nProblemId)
{
    std::unique_lock lock(RunningSetLock);
    if (bRunning) {
        RunningProblemSet.insert(nProblemId);
    } else {
        RunningProblemSet.erase(nProblemId);
        StoppingProblemSet.erase(nProblemId);
    }
}

bool IsProblemBeingSolved(uint32_t nProblemId)
{
    std::shared_lock lock(RunningSetLock);
    return RunningProblemSet.count(nProblemId) != 0;
}

size_t CountRunningProblems()
{
    std::shared_lock lock(RunningSetLock);
    return RunningProblemSet.size();
}

void MarkProblemStopping(uint32_t nProblemId)
{
    std::unique_lock lock(RunningSetLock);
    StoppingProblemSet.insert(nProblemId);
}

void InitProblemStart(TChessboard& position, uint16_t nPlies, bool bClearHeur, const TChessboard* pMaterialSource)
{
    (void)pMaterialSource;
    position.pliesLeft = nPlies;
    position.rootPlies = nPlies;
    position.InitFromSquares(bClearHeur);
    if (nPlies & 1) {
        if (position.blackKingChecker != NO_SQUARE)
            throw ChessException("Black king cannot be checked in the mate task starting postition.");
    } else if (position.whiteKingChecker != NO_SQUARE) {
        throw ChessException("White king cannot be checked in the mate-defence task starting postition.");
    }
    if (TChessProblem* pProblem = position.problem) {
        pProblem->m_nProcessed.exchange(0);
        pProblem->m_nTotal.exchange(0);
        pProblem->m_fProgress.exchange(0.0f);
    }
}

std::string GetUnsupportedProblemText(const TChessProblem& problem)
{
    if (problem.GetType() == PROBLEM_DIRECT_MATE)
        return {};
    return "Only mate problems (type=1) supported currently.";
}

size_t GetSolveThreadStackBytes(uint16_t nPlies)
{
    // The search's deepest frame chain, measured (bench/search_stack) on a release build:
    // about 23 KiB at 9 plies and 1,120 bytes per further ply. Sanitizer and debug builds
    // have frames several times larger, and sub-searches nest inside the nodes, so the
    // figures are taken with a wide margin: 16 MiB plus 32 KiB a ply (35 MiB for 599 plies).
    return size_t{16} * 1024 * 1024 + size_t{nPlies} * 32 * 1024;
}

platform::CThreadHandle StartProblemSolveThread(TChessProblem& problem, TSolveOutcome& outcome)
{
    SetProblemRunning(true, problem.GetId());
    TChessProblem* pProblem = &problem;
    TSolveOutcome* pOutcome = &outcome;
    platform::CThreadHandle handle = platform::StartThread(
        [pProblem, pOutcome] { ProblemSolveThread(*pProblem, *pOutcome); },
        GetSolveThreadStackBytes(problem.m_nPlies), platform::ThreadPriority::BelowNormal);
    if (handle.IsEmpty())
        SetProblemRunning(false, problem.GetId());
    return handle;
}
