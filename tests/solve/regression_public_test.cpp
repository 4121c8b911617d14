// The regression test over direct mates from public collections with their keys as
// answers (tests/data/problems/public_mates.cp, a copy of the public benchmark set):
// every problem up to #4 passes ("ok"), those whose empty answer says "no key" included.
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

// The problems of the file whose stipulation lies in [nMinMoves, nMaxMoves].
struct TPublicProblems {
    TProblemMap m_map;
    TPublicProblems(int nMinMoves, int nMaxMoves) {
        ReportProblemsRead.store(false);
        ReadProblemFile(platform::Utf8ToWide(QUARNEL_TEST_DATA_DIR "/problems/public_mates.cp"), m_map, false);
        for (auto it = m_map.begin(); it != m_map.end();) {
            const int nMoves = (it->second->m_nPlies + 1) / 2;
            if (nMoves < nMinMoves || nMoves > nMaxMoves) {
                delete it->second;
                it = m_map.erase(it);
            } else {
                it->second->m_chRequestedThreads = 1;
                ++it;
            }
        }
    }
    ~TPublicProblems() { ClearProblemMap(m_map); }
};

// Runs the regression test and returns the log text.
std::string RunRegression(TPublicProblems& problems, const CTemporaryStartDirectory& dir, size_t& nErrors)
{
    nErrors = 0;
    RegressionRunning.store(1);
    RunRegressionTest(problems.m_map, false, true, [&](TChessProblem&, const TSolveOutcome& outcome) {
        nErrors += outcome.m_bError ? 1 : 0;
    });
    EXPECT_EQ(RegressionRunning.load(), 0);
    return ReadTextFile(dir.File("RegressionTest.log"));
}

void CheckVerdicts(TPublicProblems& problems, const std::string& sLog)
{
    for (const auto& [nNumber, pProblem] : problems.m_map) {
        // Every problem has an answer; an empty one says that there is no key.
        EXPECT_TRUE(pProblem->m_nOptions & OPTION_ANSWER_GIVEN) << "problem " << nNumber;
        const std::string sNumber = std::to_string(nNumber);
        EXPECT_TRUE(std::regex_search(sLog, std::regex("Test #" + sNumber + " M0 ok \\(\\d+ msec\\)\\.\\n")))
            << "problem " << nNumber;
    }
}

// The regression run over the public problems of the given lengths, with at least
// nLeastCount of them read: no errors, and every verdict as expected.
void ExpectRegressionOk(const char* szDirectory, int nFirstMoves, int nLastMoves, size_t nLeastCount)
{
    CTemporaryStartDirectory dir(szDirectory);
    TPublicProblems problems(nFirstMoves, nLastMoves);
    ASSERT_GT(problems.m_map.size(), nLeastCount);
    size_t nErrors = 0;
    const std::string sLog = RunRegression(problems, dir, nErrors);
    EXPECT_EQ(nErrors, 0u);
    CheckVerdicts(problems, sLog);
}

TEST(RegressionPublic, MatesInOneToThreeAreOk)
{
    ExpectRegressionOk("quarnel_public_1_3", 1, 3, 50u);
}

TEST(RegressionPublic, MatesInFourAreOk)
{
    ExpectRegressionOk("quarnel_public_4", 4, 4, 10u);
}

}  // namespace
