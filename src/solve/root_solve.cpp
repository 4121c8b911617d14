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
        const bool bFresh = g_Settings.ClearRegisterOnStartSolving;
        return bLog ? SolveRootWithLog(root, nPlies, &keys, false, bProposalAllowed, bFresh, false, true, 1)
                    : SolveRoot(root, nPlies, &keys, false, bProposalAllowed, bFresh, false, true, 1);
    }
    return bLog ? SolveRootMultithreadedWithLog(root, nPlies, &keys, bProposalAllowed)
                : SolveRootMultithreaded(root, nPlies, &keys, bProposalAllowed);
}
