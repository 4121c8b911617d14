#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "registers/register_test_support.h"
#include "registers/temporary_register.h"

namespace {

constexpr uint32_t kPerDepth = 1000;

// A register holding kPerDepth mates at each depth 3 ... 20 of its own table.
class RegisterCleanupTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedSettings = g_Settings;
        g_Settings.AutoSaveMinutes = 0;
        g_shLastRemovedLevel = 0;
        PrepareRegister(m_Reg, 4096, 0xFFFFFFFFu);
        for (uint16_t d = 3; d <= 20; ++d)
            for (uint32_t i = 0; i < kPerDepth; ++i) m_Reg.InsertKey(d, MakeTestKey(d * kPerDepth + i), true);
        ASSERT_EQ(m_Reg.GetItemCount(), 18 * kPerDepth);
    }
    void TearDown() override {
        g_Settings = m_SavedSettings;
        g_shLastRemovedLevel = 0;
    }

    // The highest depth from which items went (0 when none), and whether the depths above
    // it are all still there.
    int HighestRemovedDepth() {
        int nHighest = 0;
        for (uint16_t d = 3; d <= 20; ++d) {
            uint32_t nLeft = 0;
            for (uint32_t i = 0; i < kPerDepth; ++i) nLeft += GetOwnDepths(m_Reg, MakeTestKey(d * kPerDepth + i)) != 0xFFFFFFFFu;
            if (nLeft == 0) {
                nHighest = d;
            } else {
                EXPECT_EQ(nLeft, kPerDepth) << "depth " << d << " partly removed";
            }
        }
        return nHighest;
    }

    static void WaitPastSpacing() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    TSettings m_SavedSettings;
    TAggregatedTemporaryChessboardRegister m_Reg;
};

}  // namespace

TEST_F(RegisterCleanupTest, SuccessiveCleanUpsClimbTwoPliesAtATimeOnlyAsFarAsNeeded) {
    m_Reg.m_nItemCapacity = 18 * kPerDepth;  // full
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    // 3 (1,000, too little: 3-movers are given up), then 5/4 (3,000 in all), then 7/6
    // (5,000 > 4,096): enough.
    EXPECT_EQ(HighestRemovedDepth(), 7);
    EXPECT_EQ(g_shLastRemovedLevel.load(), 7);
    EXPECT_EQ(m_Reg.m_bKeepThreeMovers.load(), 0);
    EXPECT_EQ(m_Reg.GetItemCount(), 13 * kPerDepth);

    // The next one (full again) starts at 5/4 (last level - 2) and goes on to 13/12.
    m_Reg.m_nItemCapacity = m_Reg.GetItemCount();
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(HighestRemovedDepth(), 13);
    EXPECT_EQ(g_shLastRemovedLevel.load(), 13);

    // Within 16 ms of the end of a clean-up nothing happens.
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(HighestRemovedDepth(), 13);

    // Starting from level 13, the next one begins at 11/10 and needs 15/14 to 19/18.
    m_Reg.m_nItemCapacity = m_Reg.GetItemCount();
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(HighestRemovedDepth(), 19);
}

TEST_F(RegisterCleanupTest, StartsTwoBelowTheLastLevelUntilANewRunResetsIt) {
    // A removal at n takes every item of depth n and below: starting at 13 (15 - 2) the
    // first step already frees 3 .. 13.
    m_Reg.m_nItemCapacity = 18 * kPerDepth;
    g_shLastRemovedLevel = 15;
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(HighestRemovedDepth(), 13);
    EXPECT_EQ(g_shLastRemovedLevel.load(), 13);

    // New results at 4 .. 9; after a new engine run (level 0) the removal starts at 5/4
    // again and stops at 9/8 (6,000 > 4,096); from level 13 it would have started at 11.
    for (uint16_t d = 4; d <= 9; ++d)
        for (uint32_t i = 0; i < kPerDepth; ++i) m_Reg.InsertKey(d, MakeTestKey(d * kPerDepth + i), true);
    g_shLastRemovedLevel = 0;
    m_Reg.m_nItemCapacity = m_Reg.GetItemCount();
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(g_shLastRemovedLevel.load(), 9);
    EXPECT_EQ(HighestRemovedDepth(), 13);
    EXPECT_EQ(m_Reg.GetItemCount(), 7 * kPerDepth);
}

TEST_F(RegisterCleanupTest, LightCallsLeaveRoomyRegistersAlone) {
    // Autosave files (if any are written) go to a folder of this test.
    std::wstring wsSavedStart = platform::GetStartDirectory();
    auto dir = std::filesystem::temp_directory_path() / ("quarnel_cleanup_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" + std::to_string(platform::GetTickCount64()));
    std::filesystem::create_directories(dir / "SavedTmpRegisterData");
    platform::SetStartDirectory(dir.wstring());
    TChessProblem problem;
    m_Reg.m_pProblem = &problem;
    g_Settings.AutoSaveMinutes = 1;
    g_Settings.AutoSaveMB = 1;
    problem.m_nStartTick = platform::GetTickCount() - 120000;  // an autosave is due
    uint32_t nStart = problem.m_nStartTick;

    // More than a quarter free: nothing at all, not even the autosave.
    m_Reg.m_nItemCapacity = 4 * 18 * kPerDepth;
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(true);
    EXPECT_EQ(m_Reg.GetItemCount(), 18 * kPerDepth);
    EXPECT_EQ(problem.m_nStartTick, nStart);

    // Less than a quarter but at least a fifth free: one step (3, then 5/4).
    m_Reg.m_nItemCapacity = 23000;
    m_Reg.EmptySomeDataWhenRegisterFull(true);
    EXPECT_EQ(HighestRemovedDepth(), 5);
    EXPECT_NE(problem.m_nStartTick, nStart);  // the autosave ran and stamped the problem
    m_Reg.m_pProblem = nullptr;
    platform::SetStartDirectory(wsSavedStart);
    std::filesystem::remove_all(dir);
}

TEST_F(RegisterCleanupTest, LightCallOnAnOverfullRegisterRuns) {
    m_Reg.m_nItemCapacity = 9000;  // the count exceeds it: no free room at all
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(true);
    // A light call wants max(C / 12, 524,288) items: everything below 255 goes.
    EXPECT_EQ(m_Reg.GetItemCount(), 0u);
    EXPECT_EQ(g_shLastRemovedLevel.load(), 255);
}

TEST_F(RegisterCleanupTest, NoAutosaveWithoutMinutes) {
    TChessProblem problem;
    m_Reg.m_pProblem = &problem;
    g_Settings.AutoSaveMinutes = 0;
    g_Settings.AutoSaveMB = 256;
    problem.m_nStartTick = platform::GetTickCount() - 3600000;
    uint32_t nStart = problem.m_nStartTick;
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(problem.m_nStartTick, nStart);
    m_Reg.m_pProblem = nullptr;
}

TEST_F(RegisterCleanupTest, UnusedSubregistersGoFirst) {
    // 5,000 doubtful results under a heuristic state that nobody uses any more.
    for (uint32_t i = 0; i < 5000; ++i) m_Reg.InsertIntoSubregister(9, MakeTestKey(900000 + i), 7, 0, true);
    m_Reg.AddSubproblemUse(7, 0);
    EXPECT_EQ(m_Reg.RemoveDoubtful(7, 0), 0u);  // use count back to 0
    // A state still in use keeps its results.
    m_Reg.InsertIntoSubregister(9, MakeTestKey(1), 8, 0, true);
    m_Reg.AddSubproblemUse(8, 0);
    m_Reg.m_nItemCapacity = m_Reg.GetItemCount();
    WaitPastSpacing();
    m_Reg.EmptySomeDataWhenRegisterFull(false);
    EXPECT_EQ(HighestRemovedDepth(), 0);  // 5,000 > 4,096 freed: no depth is touched
    EXPECT_EQ(m_Reg.GetSecondaryCount(), 1u);
    EXPECT_EQ(m_Reg.m_bKeepThreeMovers.load(), 1);
}

TEST_F(RegisterCleanupTest, SubregistersLoseMatesAtNAndNoMatesAtNMinusTwo) {
    m_Reg.InsertIntoSubregister(7, MakeTestKey(1), 1, 0, false);  // mate flag, 7
    m_Reg.InsertIntoSubregister(7, MakeTestKey(2), 1, 0, true);   // no mate, 7
    m_Reg.InsertIntoSubregister(5, MakeTestKey(3), 1, 0, true);   // no mate, 5
    EXPECT_EQ(m_Reg.RemoveNMovers(7), 1000u * 5 + 2);  // own depths 3..7, sub items 1 and 3
    EXPECT_EQ(m_Reg.GetSecondaryCount(), 1u);
    EXPECT_EQ(m_Reg.Find(7, MakeTestKey(2), 1, 0), REGISTER_DOUBTFUL);
}

TEST_F(RegisterCleanupTest, TwoCallersAtOnceCleanOnce) {
    m_Reg.m_nItemCapacity = 18 * kPerDepth;
    WaitPastSpacing();
    std::barrier sync(2);
    auto call = [&] {
        sync.arrive_and_wait();
        m_Reg.EmptySomeDataWhenRegisterFull(false);
    };
    std::thread a(call), b(call);
    a.join();
    b.join();
    // One removed up to 7/6; the other returned at once (it would have gone on to 13/12).
    EXPECT_EQ(HighestRemovedDepth(), 7);
}

TEST_F(RegisterCleanupTest, FullRegisterCleansOnceThenDropsTheStore) {
    m_Reg.m_nItemCapacity = 18 * kPerDepth;
    WaitPastSpacing();
    TChessboard board = MakeTestBoard(MakeTestKey(7777777));
    m_Reg.Insert(21, &board, true);  // full: the clean-up makes room, then it is stored
    EXPECT_EQ(m_Reg.Find(21, MakeTestKey(7777777), 0, 0), REGISTER_MATE);
    EXPECT_EQ(HighestRemovedDepth(), 7);

    // Full again while the clean-up may not run yet: the new item is dropped, an existing
    // one still learns.
    m_Reg.m_nItemCapacity = m_Reg.GetItemCount();
    m_Reg.m_nLastCleanupTick = platform::GetTickCount64() + 3600000;
    TChessboard other = MakeTestBoard(MakeTestKey(8888888));
    m_Reg.Insert(21, &other, true);
    EXPECT_EQ(m_Reg.Find(21, MakeTestKey(8888888), 0, 0), REGISTER_UNKNOWN);
    EXPECT_EQ(m_Reg.m_nDroppedStores.load(), 1u);
    m_Reg.Insert(19, &board, false);
    EXPECT_EQ(m_Reg.Find(19, MakeTestKey(7777777), 0, 0), REGISTER_NO_MATE);
    EXPECT_EQ(m_Reg.GetItemCount(), m_Reg.m_nItemCapacity.load());
}

TEST_F(RegisterCleanupTest, OutOfMemoryInAStoreCleansUpAndLosesOnlyThatResult) {
    m_Reg.m_nItemCapacity = 100 * kPerDepth;
    WaitPastSpacing();
    // Fill one bucket of a small table to eight items so that the next key needs memory.
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 1, 1000);
    // Depth 301: beyond every clean-up, which here removes what it can (the heap cannot
    // serve even 1 KiB).
    for (uint32_t i = 0; i < 8; ++i) reg.InsertKey(301, MakeTestKey(i), true);
    ReleasePooledRegisterNodes();
    {
        g_nRegisterAllocationBudget = 0;
        TChessboard board = MakeTestBoard(MakeTestKey(8));
        reg.Insert(9, &board, true);
        g_nRegisterAllocationBudget = -1;
    }
    EXPECT_EQ(reg.GetItemCount(), 8u);
    EXPECT_EQ(reg.m_nDroppedStores.load(), 1u);
    EXPECT_EQ(reg.Find(9, MakeTestKey(8), 0, 0), REGISTER_UNKNOWN);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(reg.Find(301, MakeTestKey(i), 0, 0), REGISTER_MATE);
    EXPECT_EQ(g_shLastRemovedLevel.load(), 255);
    TChessboard board = MakeTestBoard(MakeTestKey(8));
    reg.Insert(9, &board, true);
    EXPECT_EQ(reg.Find(9, MakeTestKey(8), 0, 0), REGISTER_MATE);
}
