// The regression test's result lines on a small file (tests/data/problems/
// regression_golden.cp): empty answers, a selfmate, main variants replayed right and
// wrong, the mirrored pass, and the summary it returns.
#include "solve/regression_test.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "problems/chess_problem.h"
#include "problems/problem_file.h"
#include "solve/engine_run.h"
#include "solve/problem_solve_thread.h"
#include "solve/solve_control.h"
#include "solve/solve_test_util.h"

namespace {

TEST(RegressionGolden, EmptyAnswersSelfmatesReplaysAndTheMirroredPass)
{
    CTemporaryStartDirectory dir("quarnel_regression_golden");
    TProblemMap problems;
    ReportProblemsRead.store(false);
    ReadProblemFile(platform::Utf8ToWide(QUARNEL_TEST_DATA_DIR "/problems/regression_golden.cp"), problems, false);
    for (auto& entry : problems)
        entry.second->m_chRequestedThreads = 1;
    RegressionRunning.store(1);
    const TRegressionSummary summary = RunRegressionTest(problems, true, true, {});
    EXPECT_EQ(RegressionRunning.load(), 0);
    // The mirrored pass puts every problem back as it was read.
    EXPECT_EQ(problems[4]->m_vAnswerMoves.size(), 2u);
    EXPECT_EQ(problems[4]->m_vAnswerMoves[0].from, 42);  // c6
    EXPECT_EQ(problems[4]->m_bMirroredByTest, 0);
    EXPECT_EQ(problems[4]->GetRootBoard()->squares[42], WHITE_KING);
    ClearProblemMap(problems);

    const std::string sLog =
        std::regex_replace(ReadTextFile(dir.File("RegressionTest.log")), std::regex("\\(\\d+ msec\\)"), "(N msec)");
    EXPECT_EQ(sLog,
              "[SnglSolution, 1thrd(s)] Test #1 M0 ok (N msec).\n"
              "[SnglSolution, 1thrd(s)] Test #1 M1 ok (N msec).\n"
              "[SnglSolution, 1thrd(s)] Test #2 M0 failed:\n\tfound:\n1. Ra1-a8\n\tshould be:\n"
              "[SnglSolution, 1thrd(s)] Test #2 M1 failed:\n\tfound:\n1. Rh1-h8\n\tshould be:\n"
              "Test #3 skipped: Only mate problems (type=1) supported currently.\n"
              "[AllSolutions, 1thrd(s)] Test #4 M0 ok (N msec).\n"
              "[AllSolutions, 1thrd(s)] Test #4 M1 ok (N msec).\n"
              "[AllSolutions, 1thrd(s)] Test #5 M0 ok (N msec).\n"
              "Failed: Error in auxMate:\n\nexpected Rh1-h7\nfound Rh1-h8\n");
    EXPECT_EQ(summary.m_nOk, 5u);
    EXPECT_EQ(summary.m_nFailed, 3u);
    EXPECT_EQ(summary.m_nStopped, 0u);
    EXPECT_EQ(summary.m_nInformational, 0u);
    EXPECT_EQ(summary.m_nSkipped, 1u);
}

}  // namespace
