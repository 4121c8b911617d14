#include "solve/engine_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/chess_exception.h"
#include "platform/clock.h"
#include "problems/chess_problem.h"
#include "problems/problem_file.h"
#include "solve/problem_solve_thread.h"
#include "solve/solve_control.h"
#include "solve/solve_test_util.h"

namespace {

const char* const kTwoMover =
    "1 #2\n{\n\tFEN: 5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2\n\tAnswer: Nb5-d6\n}\n";

// Installs a stand-in root solve for the life of the object.
class CRootSolveStandIn {
public:
    explicit CRootSolveStandIn(TRootSolveFunction fn) { SetRootSolveFunction(std::move(fn)); }
    ~CRootSolveStandIn() { SetRootSolveFunction({}); }
};

TRootSolveFunction ReturnKeys(std::vector<std::string> keys)
{
    return [keys](TChessboard&, uint16_t, CMoveVector& result, bool) -> int8_t {
        for (const std::string& s : keys)
            result.AddMove(MoveFromText(s));
        return result.empty() ? 0 : 1;
    };
}

TEST(RegisterSizing, BucketsFollowPliesAndTheMemoryLimit)
{
    EXPECT_EQ(GetRegisterBucketCount(3, 100000), 16384u);
    EXPECT_EQ(GetRegisterBucketCount(13, 100000), 16384u);   // #7
    EXPECT_EQ(GetRegisterBucketCount(15, 100000), 524288u);  // #8
    EXPECT_EQ(GetRegisterBucketCount(23, 8192), 524288u);    // #12, 8,192 MB
    EXPECT_EQ(GetRegisterBucketCount(23, 8193), 4194304u);
}

TEST(RegressionLine, LabelsAndVerdicts)
{
    TPositionWithContext root("5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1", 3);
    CMoveVector answer;
    answer.AddMove(MoveFromText("Nb5-d6"));
    const std::vector<TMove> right{MoveFromText("Nb5-d6")};
    const std::vector<TMove> wrong{MoveFromText("Qg6-e4"), MoveFromText("Nb5:d4")};
    const std::vector<TMove> none;

    TRegressionLineInput in;
    in.m_chRunFlags = 1;
    in.m_nThreads = 1;
    in.m_nProblemId = 7;
    in.m_pAnswers = &answer;
    in.m_pFound = &right;
    in.m_pRoot = &*root;
    in.m_nElapsedMs = 1234;
    EXPECT_EQ(FormatRegressionLine(in), "[SnglSolution, 1thrd(s)] Test #7 M0 ok (1234 msec).\n");

    in.m_chRunFlags = 6;
    in.m_nThreads = 12;
    in.m_nMirrored = 1;
    in.m_pFound = &wrong;
    EXPECT_EQ(FormatRegressionLine(in),
              "[AllSolutions,12thrd(s)] Test #7 M1 failed:\n\tfound:\n1. Qg6-e4\n2. Nb5:d4\n\tshould be:\n1. Nb5:d6\n");

    // Neither answer nor main variant: nothing to check, only the informational line.
    in.m_chRunFlags = 0;
    in.m_nThreads = 1;
    in.m_nMirrored = 0;
    in.m_pAnswers = nullptr;
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Prob.#7 M0 Qg6-e4, Nb5:d4 (1234 msec).\n");
    in.m_bHasMainVariant = true;  // an empty main variant checks nothing either
    in.m_pFound = &none;
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Prob.#7 M0 No solution (1234 msec).\n");

    // The main variant's first move is the expected single key.
    in.m_bMainVariantHasMove = true;
    in.m_MainVariantFirst = MoveFromText("Nb5-d6");
    in.m_pFound = &right;
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Test #7 M0 ok (1234 msec).\n");
    in.m_pFound = &wrong;
    EXPECT_NE(FormatRegressionLine(in).find("Test #7 M0 failed:"), std::string::npos);

    // A stopped run neither passes nor fails.
    in.m_pAnswers = &answer;
    in.m_pFound = &none;
    in.m_bStopped = true;
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Test #7 M0 stopped (1234 msec).\n");
    in.m_pFound = &right;
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Test #7 M0 stopped (1234 msec) - found so far: Nb5:d6.\n");

    in.m_bStopped = false;
    in.m_nOptions = OPTION_EXPECTEDSORTWHITEMOVES;
    in.m_sExpectedSortError = "ExpectedSortWhiteMoves failed: move 2";
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Test #7 M0 failed: ExpectedSortWhiteMoves failed: move 2\n");
    in.m_nOptions = OPTION_EXPECTEDSORTWHITEMOVESONLY;
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Test #7 M0 ok (1234 msec) - ExpectedSortWhiteMovesOnly.\n");
}

TEST(RegressionLine, PawnCapturesAreWrittenAsCapturesInTheInformationalLine)
{
    TPositionWithContext root("k7/8/1K6/8/8/8/4P3/8 w - - 0 1", 3);
    const std::vector<TMove> found{MoveFromText("e2-e4")};
    TRegressionLineInput in;
    in.m_nProblemId = 3;
    in.m_pFound = &found;
    in.m_pRoot = &*root;
    EXPECT_EQ(FormatRegressionLine(in), "[ 1thrd(s)] Prob.#3 M0 e2-e4 (0 msec).\n");
    TPositionWithContext enPassantRoot("k7/8/1K6/3pP3/8/8/8/8 w - d6 0 1", 3);
    const std::vector<TMove> enPassant{MoveFromText("e5-d6")};
    in.m_pFound = &enPassant;
    in.m_pRoot = &*enPassantRoot;
    EXPECT_NE(FormatRegressionLine(in).find("e5:d6"), std::string::npos);
}

TEST(EngineRun, RegressionRunWritesTheResultLineToTheLogAndTheEcho)
{
    CTemporaryStartDirectory dir("quarnel_engine_run");
    TProblems problems(kTwoMover);
    CRootSolveStandIn standIn(ReturnKeys({"Nb5-d6"}));
    std::string sEcho;
    SetRegressionLogEcho([&](const std::string& s) { sEcho += s; });
    TEngineRunInfo info;
    TChessProblem& problem = problems[1];
    problem.m_chRequestedThreads = 1;
    problem.m_chRequestedSolveMode = SOLVE_MODE_FIRST_SOLUTION;
    const CMoveVector keys = RunEngine(problem, info, false, nullptr, 0, true, {});
    SetRegressionLogEcho({});
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_FALSE(info.m_bStopped);
    EXPECT_NE(sEcho.find("] Test #1 M0 ok ("), std::string::npos) << sEcho;
    EXPECT_EQ(ReadTextFile(dir.File("RegressionTest.log")), sEcho);
    EXPECT_EQ(problem.m_bFinished.load(), 1);  // the pass ended
}

TEST(EngineRun, AnInvalidRootThrowsItsSetUpMessage)
{
    TProblems problems("2 #2\n{\n\tFEN: 7k/8/8/8/8/8/8/K6R\n}\n");
    CRootSolveStandIn standIn(ReturnKeys({}));
    TEngineRunInfo info;
    try {
        RunEngine(problems[2], info, false, nullptr, 0, false, {});
        FAIL() << "no exception";
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.GetText(), "Black king cannot be checked in the mate task starting postition.");
    }
    EXPECT_EQ(problems[2].m_bFinished.load(), 1);
}

// Hybrid brute force: a safe heuristic phase for one key, then every key without
// heuristics on all physical cores; each phase's overrides are in force during its run.
TEST(EngineRun, HybridBruteForceRunsItsTwoPhasesWithTheirOverrides)
{
    TProblems problems(kTwoMover);
    TChessProblem& problem = problems[1];
    problem.m_nOptions |= OPTION_HYBRIDBRUTEFORCE;
    struct TSeen {
        bool bOverrides;
        TEngineOverrides overrides;
        uint8_t chSolveMode;
        uint8_t chHybridPhase;
    };
    std::vector<TSeen> seen;
    CRootSolveStandIn standIn([&](TChessboard& root, uint16_t, CMoveVector& keys, bool) -> int8_t {
        const TChessProblem& p = *root.problem;
        seen.push_back({p.m_pEngineOverrides != nullptr,
                        p.m_pEngineOverrides != nullptr ? *p.m_pEngineOverrides : TEngineOverrides{},
                        p.m_chSolveMode, p.m_chHybridPhase});
        keys.AddMove(MoveFromText("Nb5-d6"));
        return 1;
    });
    TEngineRunInfo info;
    EXPECT_EQ(RunBruteForcePhases(problem, info, false).size(), 1u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].bOverrides);
    EXPECT_EQ(seen[0].overrides.m_chSafeMode, 1);
    EXPECT_LT(seen[0].overrides.m_chSchedulerLevels, 0);
    EXPECT_LE(seen[0].overrides.m_nThreads, 0);
    EXPECT_EQ(seen[0].chSolveMode & SOLVE_MODE_ALL_SOLUTIONS, 0);
    EXPECT_EQ(seen[0].chHybridPhase, 1);
    EXPECT_TRUE(seen[1].bOverrides);
    EXPECT_EQ(seen[1].overrides.m_chSafeMode, 1);
    EXPECT_EQ(seen[1].overrides.m_chMultithreadingLevels, 1);
    EXPECT_EQ(seen[1].overrides.m_chSchedulerLevels, 0);
    EXPECT_EQ(seen[1].overrides.m_nThreads, INT64_MAX);
    EXPECT_NE(seen[1].chSolveMode & SOLVE_MODE_ALL_SOLUTIONS, 0);
    EXPECT_EQ(seen[1].chHybridPhase, 2);
    EXPECT_EQ(problem.m_pEngineOverrides, nullptr);
}

// The phases point the problem at overrides of their own while they run: a run that
// throws must not leave the problem pointing at them.
TEST(EngineRun, BruteForcePhasesThatThrowLeaveTheProblemsOverridesAlone)
{
    for (const uint32_t nOption : {uint32_t{OPTION_BRUTEFORCE}, uint32_t{OPTION_HYBRIDBRUTEFORCE}}) {
        TProblems problems("2 #2\n{\n\tFEN: 7k/8/8/8/8/8/8/K6R\n}\n");
        CRootSolveStandIn standIn(ReturnKeys({}));
        TChessProblem& problem = problems[2];
        problem.m_nOptions |= nOption;
        TEngineOverrides own;
        problem.m_pEngineOverrides = &own;
        TEngineRunInfo info;
        EXPECT_THROW(RunBruteForcePhases(problem, info, false), ChessException) << nOption;
        EXPECT_EQ(problem.m_pEngineOverrides, &own) << nOption;
        problem.m_pEngineOverrides = nullptr;
    }
}

TEST(EngineRun, AThreadProposalRepeatsTheRootSolveOnceWithoutProposals)
{
    TProblems problems(kTwoMover);
    std::vector<bool> proposalsAllowed;
    CRootSolveStandIn standIn([&](TChessboard&, uint16_t, CMoveVector& keys, bool bAllowed) -> int8_t {
        proposalsAllowed.push_back(bAllowed);
        if (bAllowed)
            return -4;
        keys.AddMove(MoveFromText("Nb5-d6"));
        return 1;
    });
    TEngineRunInfo info;
    const CMoveVector keys = RunEngine(problems[1], info, false, nullptr, 0, false, {});
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(proposalsAllowed, (std::vector<bool>{true, false}));
}

TEST(EngineRun, ARootThatProposesAgainIsNotRepeatedASecondTime)
{
    TProblems problems(kTwoMover);
    std::vector<bool> proposalsAllowed;
    CRootSolveStandIn standIn([&](TChessboard&, uint16_t, CMoveVector&, bool bAllowed) -> int8_t {
        proposalsAllowed.push_back(bAllowed);
        return proposalsAllowed.size() < 4 ? -4 : 0;  // ends the test should the run loop
    });
    TEngineRunInfo info;
    EXPECT_TRUE(RunEngine(problems[1], info, false, nullptr, 0, false, {}).empty());
    EXPECT_EQ(proposalsAllowed, (std::vector<bool>{true, false}));
}

TEST(EngineRun, TheTimeLimitStopsTheRunAndTheStopIsReported)
{
    TProblems problems(kTwoMover);
    CRootSolveStandIn standIn([](TChessboard& root, uint16_t, CMoveVector&, bool) -> int8_t {
        // A search that polls the solve state, as the real one does.
        while (root.problem->m_chSolveState.load() != SOLVE_STOP)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    const int32_t nSaved = SolveTimeLimitSeconds.exchange(0);
    TSolveOutcome outcome;
    outcome.m_bReportToUser = false;
    problems[1].m_chRequestedThreads = 1;
    ProblemSolveThread(problems[1], outcome);
    SolveTimeLimitSeconds.store(nSaved);
    EXPECT_FALSE(outcome.m_bError) << outcome.m_sError;
    EXPECT_TRUE(outcome.m_info.m_bTimeLimitHit);
    EXPECT_TRUE(outcome.m_info.m_bStopped);
    EXPECT_TRUE(outcome.m_vKeys.empty());
    EXPECT_NE(platform::WideToUtf8(outcome.m_wsResultText).find("time limit hit"), std::string::npos);
}

TEST(EngineRun, AStopRuleMetByTheSearchIsNoStopFromOutside)
{
    TProblems problems(kTwoMover);
    CRootSolveStandIn standIn([](TChessboard& root, uint16_t, CMoveVector& keys, bool) -> int8_t {
        keys.AddMove(MoveFromText("Nb5-d6"));
        root.problem->RequestStop();  // as AddSolutionMove does on a stop rule
        return 1;
    });
    TSolveOutcome outcome;
    outcome.m_bReportToUser = false;
    ProblemSolveThread(problems[1], outcome);
    EXPECT_FALSE(outcome.m_info.m_bStopped);
    EXPECT_EQ(outcome.m_vKeys.size(), 1u);
    EXPECT_FALSE(IsProblemBeingSolved(1));
}

TEST(EngineRun, EachRunStartsRunningAfterAStoppedOne)
{
    TProblems problems(kTwoMover);
    std::vector<uint8_t> statesAtStart;
    CRootSolveStandIn standIn([&](TChessboard& root, uint16_t, CMoveVector&, bool) -> int8_t {
        statesAtStart.push_back(root.problem->m_chSolveState.load());
        root.problem->RequestStop();
        return 0;
    });
    TEngineRunInfo info;
    RunEngine(problems[1], info, false, nullptr, 0, false, {});
    RunEngine(problems[1], info, false, nullptr, 0, false, {});
    EXPECT_EQ(statesAtStart, (std::vector<uint8_t>{SOLVE_RUN, SOLVE_RUN}));
}

TEST(SolveThread, EveryKindOfThrownErrorGivesItsText)
{
    const struct {
        std::function<void()> fnThrow;
        const char* szText;
    } cases[] = {
        {[] { throw ChessException("Illegal number of kings."); }, "Illegal number of kings."},
        {[] { throw ChessException(std::wstring(L"B\u0142\u0105d")); }, "B\xc5\x82\xc4\x85" "d"},
        {[] { throw std::length_error("vector::reserve"); }, "vector::reserve"},
        {[] { throw 42; }, "Unknown error"},
    };
    for (const auto& c : cases) {
        std::string sText;
        try {
            c.fnThrow();
        } catch (...) {
            sText = GetCurrentExceptionText();
        }
        EXPECT_EQ(sText, c.szText);
    }
}

TEST(SolveThread, StackGrowsWithThePlies)
{
    EXPECT_GE(GetSolveThreadStackBytes(3), size_t{16} << 20);
    EXPECT_GT(GetSolveThreadStackBytes(59), GetSolveThreadStackBytes(3));
    EXPECT_LE(GetSolveThreadStackBytes(599), platform::kMaxThreadStackBytes);
}

}  // namespace
