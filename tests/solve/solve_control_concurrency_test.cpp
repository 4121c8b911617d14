// The solve thread, its watchdog and the search running together (also run under
// ThreadSanitizer): a time limit stops a long search from the watchdog's thread, and the
// run is reported as stopped, not as "no solution".
#include <gtest/gtest.h>

#include "problems/chess_problem.h"
#include "problems/problem_file.h"
#include "solve/problem_solve_thread.h"
#include "solve/solve_control.h"
#include "solve/solve_test_util.h"

namespace {

TEST(SolveControlConcurrency, TheTimeLimitStopsALongSearchOnItsSolveThread)
{
    // A #6 that the search without heuristics needs minutes for.
    TProblems problems("1 #6 AllSolutions\n{\n\tFEN: 4k3/1pp2pp1/8/b1B1pB2/rp6/p5N1/3R4/R2bK3\n}\n");
    TChessProblem& problem = problems[1];
    problem.m_chRequestedThreads = 1;
    const int32_t nSaved = SolveTimeLimitSeconds.exchange(0);
    TSolveOutcome outcome;
    outcome.m_bReportToUser = false;
    platform::CThreadHandle thread = StartProblemSolveThread(problem, outcome);
    ASSERT_FALSE(thread.IsEmpty());
    EXPECT_TRUE(IsProblemBeingSolved(1) || thread.HasEnded());
    thread.Join();
    SolveTimeLimitSeconds.store(nSaved);
    EXPECT_FALSE(outcome.m_bError) << outcome.m_sError;
    EXPECT_TRUE(outcome.m_info.m_bTimeLimitHit);
    EXPECT_TRUE(outcome.m_info.m_bStopped);
    EXPECT_FALSE(IsProblemBeingSolved(1));
    EXPECT_NE(platform::WideToUtf8(outcome.m_wsResultText).find("time limit hit"), std::string::npos);
}

}  // namespace
