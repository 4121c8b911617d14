#include "solve/root_solve.h"

#include "core/chessboard.h"
#include "parallel/multithreaded_root.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "search/mate_search.h"

int8_t SolveProblemRoot(TChessboard& root, uint16_t nPlies, CMoveVector& keys, bool bProposalAllowed)
{
    const TChessProblem* pProblem = root.problem;
    const bool bLog = g_Settings.LogMoves;
    if (pProblem == nullptr || pProblem->GetThreadsInUse() <= 1) {
        const TSolveRootOptions options{.m_bAllowThreadProposal = bProposalAllowed,
                                        .m_bFreshRegister = g_Settings.ClearRegisterOnStartSolving,
                                        .m_bCallCompletion = true};
        return bLog ? SolveRootWithLog(root, nPlies, &keys, options) : SolveRoot(root, nPlies, &keys, options);
    }
    return bLog ? SolveRootMultithreadedWithLog(root, nPlies, &keys, bProposalAllowed)
                : SolveRootMultithreaded(root, nPlies, &keys, bProposalAllowed);
}
