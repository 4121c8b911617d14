#include "problems/chess_problem.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "platform/clock.h"
#include "platform/ui_host.h"
#include "problems/settings.h"

namespace {

TMove Move(uint8_t from, uint8_t to, uint8_t kind = 0, uint8_t score = 0)
{
    return TMove{from, to, kind, score};
}

// Answers every question with a fixed answer and records it.
class CAnsweringUiHost : public platform::CConsoleUiHost {
public:
    explicit CAnsweringUiHost(platform::UiAnswer answer) : m_answer(answer) {}
    platform::UiAnswer AskQuestion(std::wstring_view text, std::wstring_view caption,
                                   platform::UiButtons, platform::UiAnswer) override
    {
        m_wsText = text;
        m_wsCaption = caption;
        ++m_nQuestions;
        return m_answer;
    }
    platform::UiAnswer m_answer;
    std::wstring m_wsText;
    std::wstring m_wsCaption;
    int m_nQuestions = 0;
};

}  // namespace

TEST(ChessProblem, ConstructionTakesTheDefaultsAndSettings)
{
    const TSettings saved = g_Settings;
    g_Settings.QuickMode = false;
    g_Settings.SchedulerLevels = 6;
    g_Settings.UseMainVariantAsSortIndications = 2;
    TChessProblem problem;
    g_Settings = saved;

    EXPECT_EQ(problem.m_chType, PROBLEM_DIRECT_MATE);
    EXPECT_EQ(problem.m_nPlies, 3);
    EXPECT_EQ(problem.m_nMaxPlies, 3);
    ASSERT_NE(problem.GetRootBoard(), nullptr);
    EXPECT_EQ(problem.GetShownBoard(), problem.GetRootBoard());
    EXPECT_EQ(problem.GetRootBoard()->problem, &problem);
    EXPECT_NE(problem.GetRootBoard()->context, nullptr);
    EXPECT_EQ(problem.GetRootBoard()->pliesLeft, 5);
    EXPECT_EQ(problem.m_chSolveState, SOLVE_RUN);
    EXPECT_EQ(problem.m_shSolveValue, SOLVE_ALL_THREADS);
    EXPECT_EQ(problem.m_bFinished, 1);
    EXPECT_EQ(problem.m_chKeyLine, 255);
    EXPECT_EQ(problem.m_shKeyDiagonal, -1);
    EXPECT_EQ(problem.m_chThreadsOption, -1);
    EXPECT_EQ(problem.m_nGlobRegMB, -1);
    EXPECT_EQ(problem.m_shShortMateDepth, -1);
    EXPECT_EQ(problem.m_bSafeMode, 1);
    EXPECT_EQ(problem.m_chSchedulerLevels, 6);
    EXPECT_EQ(problem.m_chMainVariantAsSortIndications, 2);
    EXPECT_EQ(problem.m_sInitialHeuristics, "initial position check pending...");
    EXPECT_GE(problem.m_chThreads, 1);
    EXPECT_FALSE(problem.UsesPredefinedSettings());
    EXPECT_EQ(problem.GetRunningRootWorkers(), 0u);
}

TEST(ChessProblem, StipulationPliesAndText)
{
    TChessProblem problem;
    problem.SetMateMoves(1);
    EXPECT_EQ(problem.m_nPlies, 1);
    problem.SetSelfmateMoves(1);
    EXPECT_EQ(problem.m_nPlies, 3);
    EXPECT_EQ(problem.m_nMaxPlies, 3);

    problem.SetMateMoves(2);
    problem.AddMoves(-5);
    EXPECT_EQ(problem.m_nPlies, 1);
    EXPECT_EQ(problem.m_nMaxPlies, 1);
    EXPECT_EQ(problem.GetRootBoard()->pliesLeft, 1);
    EXPECT_EQ(problem.GetRootBoard()->rootPlies, 1);
    problem.AddMoves(400);
    EXPECT_EQ(problem.m_nPlies, 599);
    problem.SetMateMoves(2);
    problem.AddMoves(1);
    EXPECT_EQ(problem.m_nPlies, 5);
    problem.m_nMaxPlies = 9;
    problem.ResetMaxPlies();
    EXPECT_EQ(problem.m_nMaxPlies, 5);

    struct Case { uint8_t type; uint16_t plies; std::wstring text; };
    const Case cases[] = {
        {PROBLEM_DIRECT_MATE, 5, L"#3"},
        {PROBLEM_DIRECT_MATE, 1, L"#1"},
        {PROBLEM_SELFMATE, 5, L"s#2"},
        {PROBLEM_SELFMATE, 3, L"s#1"},
    };
    for (const Case& c : cases) {
        problem.SetType(c.type);
        problem.m_nPlies = c.plies;
        EXPECT_EQ(problem.GetStipulationText(), c.text);
    }
    problem.SetType(PROBLEM_NO_STIPULATION);
    EXPECT_EQ(problem.m_nPlies, 255);
    EXPECT_EQ(problem.m_nMaxPlies, 255);
    EXPECT_EQ(problem.GetStipulationText(), L"");

    problem.SetType(3);
    try {
        problem.GetStipulationText();
        FAIL() << "type 3 must throw";
    } catch (const ChessException& text) {
        EXPECT_EQ(text.m_sText, "Only mate problems (type=1) supported currently.");
    }
}

TEST(SolveState, RaiseSetAndStopRules)
{
    TChessProblem problem;
    // A stop aimed at worker 5 cannot be taken over by worker 2, only widened to all.
    ASSERT_TRUE(problem.TryRaiseSolveState(SOLVE_STOP, 5));
    EXPECT_TRUE(problem.IsStopMeantFor(5));
    EXPECT_FALSE(problem.IsStopMeantFor(2));
    EXPECT_FALSE(problem.TryRaiseSolveState(SOLVE_STOP, 2));
    EXPECT_EQ(problem.m_shSolveValue, 5);
    EXPECT_TRUE(problem.TryRaiseSolveState(SOLVE_STOP, SOLVE_ALL_THREADS));
    EXPECT_EQ(problem.m_shSolveValue, SOLVE_ALL_THREADS);
    EXPECT_TRUE(problem.IsStopMeantFor(2));
    // Nothing lowers a stop.
    EXPECT_FALSE(problem.TrySetSolveState(SOLVE_RUN, SOLVE_ALL_THREADS));
    EXPECT_FALSE(problem.TryRaiseSolveState(SOLVE_SKIP, SOLVE_ALL_THREADS));
    EXPECT_FALSE(problem.RestoreSavedSolveState());
    problem.ClearSkipRequest();
    problem.Resume();
    problem.RequestPause(SOLVE_ALL_THREADS);
    problem.RequestSkip(SOLVE_ALL_THREADS, 3, 0, 1, 0);
    problem.EndWorkerStop();
    EXPECT_EQ(problem.m_chSolveState, SOLVE_STOP);
    EXPECT_EQ(problem.m_shSolveValue, SOLVE_ALL_THREADS);
}

TEST(SolveState, WorkerStopEndsBackToRun)
{
    TChessProblem problem;
    ASSERT_TRUE(problem.TryRaiseSolveState(SOLVE_STOP, 3));
    problem.EndWorkerStop();
    EXPECT_EQ(problem.m_chSolveState, SOLVE_RUN);
    // A raise below the current state is refused; at the same state another value is not
    // taken unless it is -1.
    ASSERT_TRUE(problem.TryRaiseSolveState(SOLVE_SKIP, 1));
    EXPECT_FALSE(problem.TryRaiseSolveState(SOLVE_PAUSE, SOLVE_ALL_THREADS));
    EXPECT_FALSE(problem.TryRaiseSolveState(SOLVE_SKIP, 4));
    EXPECT_TRUE(problem.TryRaiseSolveState(SOLVE_SKIP, 1));
}

TEST(SolveState, SkipSavesAndRestoresTheStateBeforeIt)
{
    TChessProblem problem;
    problem.SetMateMoves(5);  // 9 plies
    problem.RequestPause(4);
    problem.RequestSkip(SOLVE_ALL_THREADS, SKIP_LEVEL_MIDDLE, 1, 0, 0x1234);
    EXPECT_EQ(problem.m_chSolveState, SOLVE_SKIP);
    EXPECT_EQ(problem.m_nSkipLevel, 5);
    EXPECT_EQ(problem.m_chSkipMode, 1);
    EXPECT_EQ(problem.m_nSkipMove, 0x1234u);
    EXPECT_TRUE(problem.IsSkipMeantFor(0));
    EXPECT_TRUE(problem.IsSkipMeantFor(7));
    // A second skip keeps the state saved by the first.
    problem.RequestSkip(2, 7, 0, 3, 0x9999);
    EXPECT_EQ(problem.m_nSkipLevel, 7);
    EXPECT_EQ(problem.m_nSkipMove, 0x1234u);  // only an entered move (kind 0) is stored
    EXPECT_FALSE(problem.IsSkipMeantFor(0));
    EXPECT_TRUE(problem.IsSkipMeantFor(2));
    ASSERT_TRUE(problem.RestoreSavedSolveState());
    EXPECT_EQ(problem.m_chSolveState, SOLVE_PAUSE);
    EXPECT_EQ(problem.m_shSolveValue, 4);
    EXPECT_TRUE(problem.IsPauseMeantFor(4));
    EXPECT_FALSE(problem.IsPauseMeantFor(3));
    problem.Resume();
    EXPECT_EQ(problem.m_chSolveState, SOLVE_RUN);

    problem.RequestSkip(SOLVE_ALL_THREADS, 3, 0, 1, 0);
    problem.ClearSkipRequest();
    EXPECT_EQ(problem.m_chSolveState, SOLVE_RUN);
}

TEST(SolveStateConcurrency, PauseSkipResumeAndFinalStopAcrossWorkers)
{
    TChessProblem problem;
    constexpr int kWorkers = 4;
    std::atomic<uint64_t> anSteps[kWorkers] = {};
    std::atomic<int> anSkipsSeen[kWorkers] = {};
    std::atomic<int> nStopped{0};

    // Each worker loops as a search does between moves: stop test, pause wait, skip.
    auto worker = [&](int16_t shIndex) {
        for (;;) {
            if (problem.IsStopMeantFor(shIndex))
                break;
            if (problem.WaitWhilePaused(shIndex))
                break;
            if (problem.IsSkipMeantFor(shIndex)) {
                anSkipsSeen[shIndex].fetch_add(1);
                while (!problem.RestoreSavedSolveState()) {
                    if (problem.IsStopMeantFor(shIndex))
                        break;
                }
                continue;
            }
            anSteps[shIndex].fetch_add(1);
            std::this_thread::yield();
        }
        nStopped.fetch_add(1);
    };
    const auto waitForProgress = [&](int nIndex) {
        const uint64_t nStart = anSteps[nIndex].load();
        while (anSteps[nIndex].load() < nStart + 50)
            std::this_thread::yield();
    };

    std::vector<std::thread> threads;
    for (int16_t i = 0; i < kWorkers; ++i)
        threads.emplace_back(worker, i);
    for (int i = 0; i < kWorkers; ++i)
        waitForProgress(i);

    // Pause worker 1 only: the others go on.
    problem.RequestPause(1);
    platform::Sleep(150);  // worker 1 is asleep in its 100 ms wait now
    const uint64_t nPausedAt = anSteps[1].load();
    waitForProgress(0);
    waitForProgress(3);
    EXPECT_LE(anSteps[1].load(), nPausedAt + 1);
    problem.Resume();
    waitForProgress(1);

    // A skip aimed at worker 2 is seen by worker 2 alone, which restores the saved state.
    problem.RequestSkip(2, 5, 0, 1, 0);
    while (anSkipsSeen[2].load() == 0)
        std::this_thread::yield();
    while (problem.m_chSolveState.load() != SOLVE_RUN)
        std::this_thread::yield();
    EXPECT_EQ(anSkipsSeen[0].load() + anSkipsSeen[1].load() + anSkipsSeen[3].load(), 0);
    for (int i = 0; i < kWorkers; ++i)
        waitForProgress(i);

    // Pause all, then stop: the stop ends the pause and is final.
    problem.RequestPause(SOLVE_ALL_THREADS);
    platform::Sleep(120);
    problem.m_bFinished.store(0);
    std::thread finisher([&] {
        for (auto& t : threads)
            t.join();
        problem.m_bFinished.store(1);
    });
    int nPumps = 0;
    problem.StopAndWait([&] { ++nPumps; });
    finisher.join();
    EXPECT_EQ(nStopped.load(), kWorkers);
    EXPECT_EQ(problem.m_bStopRequested.load(), 1);
    EXPECT_GE(nPumps, 1);
    EXPECT_FALSE(problem.TrySetSolveState(SOLVE_RUN, SOLVE_ALL_THREADS));
    EXPECT_EQ(problem.m_chSolveState, SOLVE_STOP);
}

TEST(SolveStateConcurrency, RacingRaisesAndSetsNeverLowerAStop)
{
    for (int nRound = 0; nRound < 20; ++nRound) {
        TChessProblem problem;
        std::atomic<bool> bGo{false};
        std::vector<std::thread> threads;
        for (int16_t i = 0; i < 4; ++i) {
            threads.emplace_back([&, i] {
                while (!bGo.load())
                    std::this_thread::yield();
                for (int k = 0; k < 200; ++k) {
                    problem.TrySetSolveState(SOLVE_PAUSE, i);
                    problem.TryRaiseSolveState(SOLVE_SKIP, i);
                    problem.TrySetSolveState(SOLVE_RUN, SOLVE_ALL_THREADS);
                }
            });
        }
        threads.emplace_back([&] {
            while (!bGo.load())
                std::this_thread::yield();
            problem.RequestStop();
        });
        bGo.store(true);
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(problem.m_chSolveState.load(), SOLVE_STOP);
        EXPECT_EQ(problem.m_shSolveValue.load(), SOLVE_ALL_THREADS);
    }
}

TEST(AddSolutionMove, StopRulesAndDuplicates)
{
    struct Case { uint32_t options; int stopAfter; };  // 0: never
    const Case cases[] = {
        {0, 0},
        {OPTION_STOPONDUAL, 2},
        {OPTION_STOPON3SOL, 3},
        {OPTION_STOPON4SOL, 4},
        {OPTION_STOPON4SOL | OPTION_STOPONDUAL, 2},
    };
    for (const Case& c : cases) {
        TChessProblem problem;
        problem.m_nOptions = c.options;
        const TMove moves[] = {Move(12, 28), Move(11, 27), Move(6, 21), Move(1, 18), Move(52, 60, 12)};
        for (int i = 0; i < 5; ++i) {
            problem.AddSolutionMove(moves[i]);
            // The same first move again (another score) counts once.
            problem.AddSolutionMove(Move(moves[i].from, moves[i].to, moves[i].kind, 77));
            const bool bStopped = problem.m_chSolveState == SOLVE_STOP;
            EXPECT_EQ(bStopped, c.stopAfter != 0 && i + 1 >= c.stopAfter)
                << "options " << c.options << " after " << i + 1;
        }
        EXPECT_EQ(problem.CopySolutions().size(), 5u);
    }

    // A promotion differs from the same move without one.
    TChessProblem problem;
    problem.m_nOptions = OPTION_STOPONDUAL;
    problem.AddSolutionMove(Move(52, 60, 12));
    problem.AddSolutionMove(Move(52, 60, 16));
    EXPECT_EQ(problem.m_chSolveState, SOLVE_STOP);
}

TEST(AddSolutionMoveConcurrency, ManyThreadsPublishEachMoveOnce)
{
    TChessProblem problem;
    problem.m_nOptions = OPTION_STOPON4SOL;
    TMoveList* pList = LiveSolutionsPool.Claim();
    ASSERT_NE(pList, nullptr);
    problem.m_pLiveSolutions = pList;

    constexpr int kThreads = 8;
    std::atomic<bool> bGo{false};
    std::vector<std::thread> threads;
    std::atomic<int> nBadReads{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!bGo.load())
                std::this_thread::yield();
            for (int k = 0; k < 100; ++k) {
                // Six distinct moves, added by every thread in its own order.
                const uint8_t n = static_cast<uint8_t>((k + t) % 6);
                problem.AddSolutionMove(Move(n, static_cast<uint8_t>(n + 8)));
                // Readers see only published, complete moves.
                const uint32_t nPublished = pList->GetPublishedCount();
                for (uint32_t i = 0; i < nPublished; ++i) {
                    if (pList->moves[i].to != pList->moves[i].from + 8)
                        nBadReads.fetch_add(1);
                }
            }
        });
    }
    bGo.store(true);
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(nBadReads.load(), 0);
    const std::vector<TMove> solutions = problem.CopySolutions();
    ASSERT_EQ(solutions.size(), 6u);
    ASSERT_EQ(pList->GetPublishedCount(), 6u);
    for (size_t i = 0; i < solutions.size(); ++i)
        EXPECT_EQ(pList->moves[i], solutions[i]);
    EXPECT_EQ(problem.m_chSolveState.load(), SOLVE_STOP);
    problem.m_pLiveSolutions = nullptr;
    LiveSolutionsPool.Release(pList);
}

TEST(ChessProblem, ProgressCountsWorkItemsOnce)
{
    TChessProblem problem;
    problem.StartPhase();
    EXPECT_EQ(problem.m_nTotal, 1u);
    problem.AddWorkItem(1, 10);
    problem.AddWorkItem(1, 10);
    problem.AddWorkItem(2, 10);
    problem.AddWorkItem(1, 11);
    EXPECT_EQ(problem.m_nTotal, 4u);
    problem.m_chTotalFactor = 2;
    problem.AdvanceProgress();
    problem.AdvanceProgress();
    EXPECT_EQ(problem.m_nProcessed, 2u);
    EXPECT_FLOAT_EQ(problem.m_fProgress, 25.0f);

    // No progress in a Black-defence run, nor in the first progress of a White search.
    problem.m_bBlackDefenceRun = 1;
    problem.AdvanceProgress();
    problem.m_bBlackDefenceRun = 0;
    problem.m_bWhiteSearchRun = 1;
    problem.m_bFirstProgress = 1;
    problem.AdvanceProgress();
    EXPECT_EQ(problem.m_nProcessed, 2u);

    problem.m_bStopRequested = 1;
    problem.m_bFilterMark = 1;
    problem.StartPhase();
    EXPECT_EQ(problem.m_nTotal, 1u);
    EXPECT_EQ(problem.m_nProcessed, 0u);
    EXPECT_EQ(problem.m_bStopRequested, 0);
    EXPECT_EQ(problem.m_bFilterMark, 0);
    EXPECT_TRUE(problem.m_setWorkItems.empty());
}

TEST(ChessProblem, PositionNodeCountsAreRecordedByGrowth)
{
    TChessProblem problem;
    TChessboard position;
    position.squares[4] = 0x41;
    problem.m_nNodes = 100;
    problem.RecordPositionNodeCount(position, 7, 9, 100);  // no growth: nothing
    EXPECT_TRUE(problem.m_mapNodeStats.empty());
    problem.RecordPositionNodeCount(position, 7, 9, 60);
    ASSERT_EQ(problem.m_mapNodeStats.size(), 1u);
    EXPECT_TRUE(problem.AddRecordedPositionNodeCount(position, 7, 9));
    EXPECT_EQ(problem.m_nCreditedNodes, 40u);
    problem.ClearPositionNodeCounts();
    EXPECT_FALSE(problem.AddRecordedPositionNodeCount(position, 7, 9));
}

TEST(ChessProblem, DefenceMovesAndTheirMarks)
{
    TChessProblem problem;
    const TMove a = Move(52, 44), b = Move(51, 43), c = Move(62, 45);
    problem.SetMoveMark(a, true);
    problem.SetMoveMark(b, false);
    // A listed move only loses its mark.
    problem.SetMoveMark(b, true);
    EXPECT_FALSE(problem.RemoveMarkedMove(b));
    EXPECT_TRUE(problem.RemoveMarkedMove(a));
    EXPECT_FALSE(problem.RemoveMarkedMove(a));
    ASSERT_EQ(problem.m_vDefenceMoves.size(), 1u);

    problem.SetMoveMark(a, true);
    problem.SetMoveMark(a, false);
    EXPECT_FALSE(problem.RemoveMarkedMove(a));

    // A move pushed to the front keeps the marks of the others with their moves.
    problem.ClearDefenceMoves();
    problem.SetMoveMark(a, true);
    problem.PushFrontDefenceMove(c);
    problem.PushFrontDefenceMove(a);  // listed: no change
    ASSERT_EQ(problem.m_vDefenceMoves.size(), 2u);
    EXPECT_EQ(problem.m_vDefenceMoves[0], c);
    EXPECT_FALSE(problem.RemoveMarkedMove(c));
    EXPECT_TRUE(problem.RemoveMarkedMove(a));
}

TEST(ChessProblem, MarkBusiestRootMove)
{
    const TMove first = Move(12, 28), second = Move(11, 27), third = Move(6, 21);
    struct Case {
        std::vector<TRootMoveRecord> records;
        bool marked;
        TMove expected;
    };
    const Case cases[] = {
        // Few positions and a far larger value elsewhere: the entry of the largest value.
        {{{first, 10, 90, 1}, {second, 20, 20, 1}}, true, first},
        // Enough positions: the busiest.
        {{{first, 10, 90, 1}, {second, 40, 20, 1}}, true, second},
        {{{first, 0, 90, 1}, {second, 0, 20, 1}}, false, first},
        // The first later entry with a clear flag is taken even with fewer positions.
        {{{first, 100, 10, 1}, {second, 50, 10, 0}, {third, 80, 10, 1}}, true, third},
        {{{first, 100, 10, 1}, {second, 50, 10, 0}, {third, 40, 10, 0}}, true, second},
        // Ties keep the earlier entry.
        {{{first, 40, 10, 1}, {second, 40, 10, 1}}, true, first},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TChessProblem problem;
        problem.MarkBusiestRootMove(c.records);
        if (!c.marked) {
            EXPECT_TRUE(problem.m_vDefenceMoves.empty()) << i;
            continue;
        }
        ASSERT_EQ(problem.m_vDefenceMoves.size(), 1u) << i;
        EXPECT_EQ(problem.m_vDefenceMoves[0], c.expected) << i;
        EXPECT_TRUE(problem.RemoveMarkedMove(c.expected)) << i;
    }

    TChessProblem problem;
    problem.MarkBusiestRootMove({{first, 10, 1, 1}, {second, 0, 1, 1}});
    EXPECT_EQ(problem.m_mapRootMoveStats.size(), 1u);
    EXPECT_EQ(problem.m_mapRootMoveStats[first.AsUint32()].m_nPositions, 10u);
    // With defence moves listed, nothing happens.
    problem.MarkBusiestRootMove({{third, 99, 1, 1}});
    EXPECT_EQ(problem.m_vDefenceMoves.size(), 1u);
    EXPECT_EQ(problem.m_mapRootMoveStats.size(), 1u);
}

TEST(ChessProblem, QueenAndPawnCountWarning)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetRootBoard();
    CAnsweringUiHost host(platform::UiAnswer::No);
    platform::SetUiHost(&host);

    root.whiteQueens = 1;
    root.whitePawns = 8;  // nine in all: no warning
    EXPECT_TRUE(problem.ConfirmQueenAndPawnCount(true));
    EXPECT_EQ(host.m_nQuestions, 0);

    root.whiteQueens = 2;
    EXPECT_FALSE(problem.ConfirmQueenAndPawnCount(true));
    EXPECT_EQ(host.m_nQuestions, 1);
    EXPECT_EQ(host.m_wsCaption, L"Question");
    EXPECT_EQ(host.m_wsText.rfind(L"Note: There are more than 9 queens", 0), 0u);
    EXPECT_NE(host.m_wsText.find(L"\nDo you want to continue anyway?"), std::wstring::npos);
    host.m_answer = platform::UiAnswer::Yes;
    EXPECT_TRUE(problem.ConfirmQueenAndPawnCount(true));

    // Black's count too; without a window the note is printed and the run goes on.
    root.whiteQueens = 0;
    root.blackQueens = 5;
    root.blackPawns = 5;
    host.m_answer = platform::UiAnswer::No;
    EXPECT_TRUE(problem.ConfirmQueenAndPawnCount(false));
    EXPECT_EQ(host.m_nQuestions, 2);
    platform::SetUiHost(nullptr);
}

TEST(ChessProblem, StartTickAndPendingQueries)
{
    TChessProblem problem;
    const uint32_t nBefore = platform::GetTickCount();
    const uint32_t nTick = problem.StampSolveStartTick();
    EXPECT_EQ(problem.m_nStartTick, nTick);
    EXPECT_LE(nTick - nBefore, 1000u);

    // Nothing pending: no wait.
    EXPECT_TRUE(problem.WaitForPendingQueries(1500, 0));

    // A query that completes soon ends the wait early with success.
    problem.m_shTablebaseRequests = 1;
    std::thread completion([&] {
        platform::Sleep(150);
        problem.m_shTablebaseRequests.fetch_sub(1);
    });
    const uint64_t nStart = platform::GetTickCount64();
    EXPECT_TRUE(problem.WaitForPendingQueries(1500, 0));
    completion.join();
    EXPECT_LT(platform::GetTickCount64() - nStart, 1400u);

    // A query that never completes: false after the limit.
    problem.m_shTablebaseRequests = 1;
    EXPECT_FALSE(problem.WaitForPendingQueries(300, 0));
    // The bound: a query of another run was already pending before this one.
    problem.m_shTablebaseRequests = 2;
    EXPECT_FALSE(problem.WaitForPendingQueries(1500, 2));
}
