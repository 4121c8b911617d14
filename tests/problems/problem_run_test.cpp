// Run preparation of the problem record: solve mode, thread count and root, heuristic
// options on the root, the expected order of White's first moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "heuristics/heuristic_bits.h"
#include "core/chess_exception.h"
#include "parallel/search_context.h"
#include "platform/system_info.h"
#include "problems/chess_problem.h"

namespace {

TEST(RunPreparation, SolveModeFromRequestOptionAndThreads)
{
    const struct {
        uint8_t chRequested;
        uint8_t chThreads;
        bool bAllSolutions;
        uint8_t chExpected;
    } cases[] = {
        {1, 1, false, 1}, {1, 1, true, 2}, {2, 1, false, 2},
        {0, 2, false, 5}, {0, 2, true, 6},  // two threads requested: the multithreaded root
        {1, 3, false, 5},                    // a first-solution run with three threads
    };
    for (const auto& c : cases) {
        TChessProblem problem;
        problem.m_chRequestedSolveMode = c.chRequested;
        problem.m_chRequestedThreads = c.chThreads;
        if (c.bAllSolutions)
            problem.m_nOptions |= OPTION_ALLSOLUTIONS;
        problem.PrepareForSolving(0);
        EXPECT_EQ(problem.m_chSolveMode, c.chExpected) << int(c.chRequested) << " " << int(c.chThreads);
        EXPECT_EQ(problem.GetThreadsInUse(), c.chThreads);
    }
}

TEST(RunPreparation, AModeSetForOneRunIsKeptOnce)
{
    TChessProblem problem;
    problem.m_chRequestedSolveMode = 1;
    problem.m_chRequestedThreads = 1;
    problem.m_chSolveMode = SOLVE_MODE_ALL_SOLUTIONS | SOLVE_MODE_KEEP_ONCE;
    problem.PrepareForSolving(0);
    EXPECT_EQ(problem.m_chSolveMode, SOLVE_MODE_ALL_SOLUTIONS);
    problem.PrepareForSolving(0);
    EXPECT_EQ(problem.m_chSolveMode, SOLVE_MODE_FIRST_SOLUTION);
}

TEST(RunPreparation, ThreadCountsAndTheRootAcrossThem)
{
    TChessProblem problem;
    problem.m_nPlies = 5;
    problem.GetRootBoard()->squares[4] = WHITE_KING;
    problem.SetThreadCount(1);
    problem.SetThreadCount(3);
    EXPECT_EQ(problem.m_chThreads, 3);
    EXPECT_EQ(problem.m_chThreadsInUse, 3);
    EXPECT_NE(problem.m_chSolveMode & SOLVE_MODE_MULTITHREADED_ROOT, 0);
    TChessboard* pRoot = problem.GetRootBoard();
    EXPECT_EQ(pRoot->squares[4], WHITE_KING);  // the squares survive the new root
    EXPECT_EQ(pRoot->problem, &problem);
    EXPECT_EQ(pRoot->pliesLeft, 5);
    EXPECT_EQ(problem.GetShownBoard(), pRoot);
    ASSERT_NE(pRoot->context, nullptr);

    // 0 means every physical core (at most 255); a THREADS option always wins.
    problem.SetThreadCount(0);
    EXPECT_EQ(problem.m_chThreads, std::min<uint32_t>(platform::GetPhysicalCoreCount(), 255));
    problem.m_chThreadsOption = 1;
    problem.SetThreadCount(8);
    EXPECT_EQ(problem.m_chThreadsInUse, 1);

    // The largest override means the physical cores.
    TChessProblem other;
    TEngineOverrides overrides;
    overrides.m_nThreads = INT64_MAX;
    other.m_pEngineOverrides = &overrides;
    other.PrepareForSolving(0);
    EXPECT_EQ(other.m_chThreadsInUse, std::min<uint32_t>(platform::GetPhysicalCoreCount(), 255));
    other.m_pEngineOverrides = nullptr;
}

TEST(RunPreparation, SchedulerLevelsFromOverrideOptionOrSetting)
{
    TChessProblem problem;
    problem.m_chRequestedThreads = 1;
    problem.m_shSchedulerLevelsOption = 0;
    problem.m_bCustomScheduler = 1;
    problem.PrepareForSolving(0);
    EXPECT_EQ(problem.m_chSchedulerLevels, 0);
    EXPECT_EQ(problem.m_bCustomScheduler, 0);
    TEngineOverrides overrides;
    overrides.m_chSchedulerLevels = 3;
    problem.m_pEngineOverrides = &overrides;
    problem.PrepareForSolving(0);
    EXPECT_EQ(problem.m_chSchedulerLevels, 3);
    EXPECT_EQ(problem.m_bCustomScheduler, 1);
    problem.m_pEngineOverrides = nullptr;
}

TEST(RunPreparation, HeuristicOptionsOnTheRoot)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetRootBoard();
    root.Heur = SH_KEEPKINGWITHINEXTEDGE | SH_SEASNAKE;
    problem.m_mapHeuristicOptions[int32_t(SH_SEASNAKE)] = "off";
    problem.m_mapHeuristicOptions[int32_t(SH_KEEPKINGONTHEEDGE)] = "";
    problem.m_mapHeuristicOptions[int32_t(SH_DONTLETFIGUREUNBLOCK)] = "a1,b2,c3,d4,e5,f6,g7,h8,a8,h1";
    problem.ApplyHeuristicOptions(root);
    EXPECT_EQ(root.Heur, SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK);
    const TSearchData& data = root.context->m_SearchData;
    EXPECT_EQ(data.m_nDLFUCount, 8);  // ten squares named, the first eight taken
    EXPECT_EQ(data.m_aDLFUHomeSquares[7], 63);

    problem.m_bMirroredByTest = 1;  // mirrored by files
    problem.m_mapHeuristicOptions = {{int32_t(SH_DONTLETFIGUREUNBLOCK), "a1"}};
    problem.ApplyHeuristicOptions(root);
    EXPECT_EQ(data.m_aDLFUHomeSquares[0], 7);

    problem.m_mapHeuristicOptions = {{int32_t(SH_DONTLETFIGUREUNBLOCK), "z9"}};
    EXPECT_THROW(problem.ApplyHeuristicOptions(root), ChessException);
}

TEST(RunPreparation, ExpectedOrderOfWhiteMoves)
{
    TChessProblem problem;
    problem.m_vExpectedSortWhiteMoves.AddMove({12, 28, 0, 0});
    problem.m_vExpectedSortWhiteMoves.AddMove({6, 21, 0, 0});
    const TMove right[] = {{12, 28, 0, 0}, {6, 21, 0, 0}, {1, 18, 0, 0}};
    problem.CompareExpectedSortWhiteMoves(right, 3, nullptr);
    EXPECT_EQ(problem.GetExpectedSortFailure(), "");
    EXPECT_EQ(problem.m_chSolveState.load(), SOLVE_RUN);

    // A list shorter than the expected moves: the first missing one is marked.
    problem.CompareExpectedSortWhiteMoves(right, 1, nullptr);
    EXPECT_EQ(problem.m_chSolveState.load(), SOLVE_STOP);
    EXPECT_EQ(problem.GetExpectedSortFailure(), "ExpectedSortWhiteMoves failed: move 2");
    EXPECT_EQ(problem.m_vExpectedSortWhiteMoves[1].from, 6);  // the mark is taken off
    EXPECT_EQ(problem.GetExpectedSortFailure(), "");
}

TEST(RunPreparation, StoredPositionsAreKeptOnceInOrder)
{
    TChessProblem problem;
    uint8_t squares[64] = {};
    squares[3] = WHITE_KING;
    problem.StorePosition(squares, 5);
    problem.StorePosition(squares, 5);
    problem.StorePosition(squares, 3);
    ASSERT_EQ(problem.m_setStoredPositions.size(), 2u);
    EXPECT_EQ(problem.m_setStoredPositions.begin()->second, 3);
}

}  // namespace

namespace {

TEST(HeuristicSnapshot, NormalRunsWinOverWhiteSearchRunsAndSquaresMustMatch)
{
    TChessProblem problem;
    TChessboard& root = *problem.GetRootBoard();
    root.squares[4] = WHITE_KING;
    root.squares[60] = BLACK_KING;
    root.Heur = SH_KEEPKINGONTHEEDGE;
    root.context->m_SearchData.m_chFFMKind = 5;
    problem.m_bSafeMode = 1;
    problem.m_shShortMateDepth = 7;
    problem.StoreCurrentPosition(root);  // a normal run

    // A White-search run never replaces it.
    problem.m_bWhiteSearchRun = 1;
    root.Heur = SH_SEASNAKE;
    problem.StoreCurrentPosition(root);
    EXPECT_EQ(problem.m_snapCurrent.m_nHeur, SH_KEEPKINGONTHEEDGE);

    // Restored on the same squares; other squares give false after safe mode and depth.
    root.Heur = 0;
    root.context->m_SearchData.m_chFFMKind = 0;
    problem.m_bSafeMode = 0;
    problem.m_shShortMateDepth = -1;
    EXPECT_TRUE(problem.RestoreCurrentPosition(root));
    EXPECT_EQ(root.Heur, SH_KEEPKINGONTHEEDGE);
    EXPECT_EQ(root.context->m_SearchData.m_chFFMKind, 5);
    root.squares[5] = WHITE_ROOK;
    problem.m_bSafeMode = 0;
    root.Heur = 0;
    EXPECT_FALSE(problem.RestoreCurrentPosition(root));
    EXPECT_EQ(problem.m_bSafeMode, 1);
    EXPECT_EQ(problem.m_shShortMateDepth, 7);
    EXPECT_EQ(root.Heur, 0u);

    // A normal run replaces a White-search snapshot.
    TChessProblem other;
    other.m_bWhiteSearchRun = 1;
    other.GetRootBoard()->Heur = SH_SEASNAKE;
    other.StoreCurrentPosition(*other.GetRootBoard());
    other.m_bWhiteSearchRun = 0;
    other.GetRootBoard()->Heur = SH_KEYLINE;
    other.StoreCurrentPosition(*other.GetRootBoard());
    EXPECT_EQ(other.m_snapCurrent.m_nHeur, SH_KEYLINE);
    EXPECT_EQ(other.m_snapCurrent.m_chLevel, 1);
}

}  // namespace
