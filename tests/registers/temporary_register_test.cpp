#include "registers/temporary_register.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/chess_exception.h"
#include "platform/system_info.h"
#include "problems/chess_problem.h"
#include "platform/files.h"
#include "platform/text.h"
#include "problems/settings.h"
#include "registers/register_test_support.h"

namespace {

constexpr uint32_t kHeur = 0x00000010;
constexpr uint32_t kHeurParams = 0x00000300;

class TemporaryRegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedSettings = g_Settings;
        PrepareRegister(m_Reg, 1024, 1000000);
    }
    void TearDown() override { g_Settings = m_SavedSettings; }

    TSettings m_SavedSettings;
    TAggregatedTemporaryChessboardRegister m_Reg;
};

uint32_t Depths(uint16_t nMate, uint16_t nNoMate) { return uint32_t(nMate) | uint32_t(nNoMate) << 16; }

}  // namespace

TEST_F(TemporaryRegisterTest, OwnTableKeepsLeastMateAndGreatestNoMate) {
    struct TStep {
        uint16_t plies;
        bool mate;
    };
    struct TCase {
        std::vector<TStep> steps;
        uint8_t pass;  // below 2: a pass with special heuristics
        uint32_t expected;
        bool message;
    };
    const TCase cases[] = {
        {{{7, true}, {5, true}, {9, true}}, 1, Depths(5, 0), false},
        {{{3, false}, {9, false}, {5, false}}, 1, Depths(0, 9), false},
        // Mate in 7 plies, then no mate in 9: settled for the mate during a heuristic pass,
        // kept and reported during the pass without heuristics.
        {{{7, true}, {9, false}}, 1, Depths(7, 5), false},
        {{{7, true}, {9, false}}, 2, Depths(7, 9), true},
        {{{1, true}, {1, false}}, 1, Depths(1, 0), false},
        {{{9, false}, {7, true}}, 1, Depths(7, 5), false},
        {{{5, false}, {7, true}}, 2, Depths(7, 5), false},  // coherent: nothing to say
    };
    g_Settings.CheckTempRegCoherency = true;
    for (size_t i = 0; i < std::size(cases); ++i) {
        CRecordingUiHost host;
        CUiHostScope scope(&host);
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg, 64, 1000);
        TChessboardRegisterItem key = MakeTestKey(uint32_t(i));
        TChessboard board = MakeTestBoard(key, cases[i].pass);
        for (const TStep& step : cases[i].steps) reg.Insert(step.plies, &board, step.mate);
        EXPECT_EQ(GetOwnDepths(reg, key), cases[i].expected) << "case " << i;
        EXPECT_EQ(reg.GetItemCount(), 1u);
        ASSERT_EQ(host.m_vMessages.size(), cases[i].message ? 1u : 0u) << "case " << i;
        if (cases[i].message) {
            std::wstring wsExpected = L"Error|" + platform::Utf8ToWide(board.GetFEN(true)) +
                                      L"\n\nnMoves=9, bThereIsMate=0\nMovesMate=7, MovesNoMate=9";
            EXPECT_EQ(host.m_vMessages[0], wsExpected);
        }
    }
    // Without the setting nothing is shown.
    g_Settings.CheckTempRegCoherency = false;
    CRecordingUiHost host;
    CUiHostScope scope(&host);
    TChessboard board = MakeTestBoard(MakeTestKey(99), 2);
    m_Reg.Insert(7, &board, true);
    m_Reg.Insert(9, &board, false);
    EXPECT_TRUE(host.m_vMessages.empty());
}

TEST_F(TemporaryRegisterTest, SafeModeKeepsContradictionsLikeThePassWithoutHeuristics) {
    TChessProblem problem;
    problem.m_bSafeMode = 1;
    g_Settings.CheckTempRegCoherency = false;
    TChessboardRegisterItem key = MakeTestKey(5);
    TChessboard board = MakeTestBoard(key, 1);
    board.problem = &problem;
    m_Reg.Insert(7, &board, true);
    m_Reg.Insert(9, &board, false);
    EXPECT_EQ(GetOwnDepths(m_Reg, key), Depths(7, 9));
    // A loaded key is always settled for the mate, without a message.
    TChessboardRegisterItem key2 = MakeTestKey(6);
    m_Reg.InsertKey(7, key2, true);
    m_Reg.InsertKey(9, key2, false);
    EXPECT_EQ(GetOwnDepths(m_Reg, key2), Depths(7, 5));
}

TEST_F(TemporaryRegisterTest, LookupCodesOfTheOwnTable) {
    struct TCase {
        uint16_t mate, nomate, plies, minPlies;
        uint8_t find, longer;
    };
    const TCase cases[] = {
        {7, 3, 5, 3, 254, 2},   {7, 3, 5, 7, 254, 254}, {7, 3, 7, 3, 1, 1},   {7, 3, 9, 3, 1, 1},
        {7, 3, 3, 3, 0, 0},     {7, 3, 1, 1, 0, 0},     {0, 9, 9, 1, 0, 0},   {0, 9, 11, 1, 254, 254},
        {5, 0, 3, 1, 254, 2},   {5, 0, 3, 5, 254, 254}, {0, 0, 5, 1, 254, 254},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TCase& c = cases[i];
        TChessboardRegisterItem key = MakeTestKey(uint32_t(100 + i));
        uint32_t nHash = ComputePositionHash(key);
        m_Reg.m_Table.InsertOrAssign(key, Depths(c.mate, c.nomate));
        EXPECT_EQ(m_Reg.TTemporaryChessboardRegister<0>::Find(c.plies, key, nHash), c.find) << "case " << i;
        EXPECT_EQ(m_Reg.Find(c.plies, key, kHeur, kHeurParams), c.find) << "case " << i;
        EXPECT_EQ(m_Reg.FindWithLongerMates(c.plies, c.minPlies, key, kHeur, kHeurParams), c.longer)
            << "case " << i;
    }
    EXPECT_EQ(m_Reg.Find(5, MakeTestKey(7777), kHeur, kHeurParams), REGISTER_UNKNOWN);
}

TEST_F(TemporaryRegisterTest, SubregisterAnswersDoubtfulOnlyForItsHeuristicKey) {
    TChessboardRegisterItem key = MakeTestKey(1);
    m_Reg.InsertIntoSubregister(9, key, kHeur, kHeurParams, true);
    EXPECT_EQ(m_Reg.Find(7, key, kHeur, kHeurParams), REGISTER_DOUBTFUL);
    EXPECT_EQ(m_Reg.Find(9, key, kHeur, kHeurParams), REGISTER_DOUBTFUL);
    EXPECT_EQ(m_Reg.Find(11, key, kHeur, kHeurParams), REGISTER_UNKNOWN);
    EXPECT_EQ(m_Reg.Find(7, key, kHeur, kHeurParams + 1), REGISTER_UNKNOWN);
    EXPECT_EQ(m_Reg.Find(7, key, kHeurParams, kHeur), REGISTER_UNKNOWN);  // halves are not interchangeable
    EXPECT_EQ(m_Reg.FindWithLongerMates(7, 1, key, kHeur, kHeurParams), REGISTER_DOUBTFUL);
    // What the own table knows wins.
    TChessboard board = MakeTestBoard(key);
    m_Reg.Insert(5, &board, true);
    EXPECT_EQ(m_Reg.Find(7, key, kHeur, kHeurParams), REGISTER_MATE);

    // The sub-register keeps maxima of both flags; FindInSubregister asks it with FindAtLeast.
    TChessboardRegisterItem key2 = MakeTestKey(2);
    m_Reg.InsertIntoSubregister(5, key2, kHeur, kHeurParams, false);
    m_Reg.InsertIntoSubregister(3, key2, kHeur, kHeurParams, false);
    EXPECT_EQ(m_Reg.FindInSubregister(7, 5, key2, kHeur, kHeurParams), REGISTER_MATE);
    EXPECT_EQ(m_Reg.FindInSubregister(7, 7, key2, kHeur, kHeurParams), REGISTER_NO_MATE);
    m_Reg.InsertIntoSubregister(7, key2, kHeur, kHeurParams, true);
    EXPECT_EQ(m_Reg.FindInSubregister(7, 9, key2, kHeur, kHeurParams), REGISTER_NO_MATE);
    EXPECT_EQ(m_Reg.FindInSubregister(9, 9, key2, kHeur, kHeurParams), REGISTER_NO_MATE);  // neither depth reaches
    EXPECT_EQ(m_Reg.FindInSubregister(7, 5, MakeTestKey(3), kHeur, kHeurParams), REGISTER_DOUBTFUL);
    EXPECT_EQ(m_Reg.FindInSubregister(7, 5, key2, 0, 0), REGISTER_DOUBTFUL);
}

TEST_F(TemporaryRegisterTest, FindLeastMateDepth) {
    TChessboardRegisterItem key5 = MakeTestKey(5), key1 = MakeTestKey(1), keyNo = MakeTestKey(3);
    m_Reg.m_Table.InsertOrAssign(key5, Depths(5, 0));
    m_Reg.m_Table.InsertOrAssign(key1, Depths(1, 0));
    m_Reg.m_Table.InsertOrAssign(keyNo, Depths(0, 9));
    EXPECT_EQ(m_Reg.FindLeastMateDepth(9, key5, 0, 0), 5);
    EXPECT_EQ(m_Reg.FindLeastMateDepth(9, key1, 0, 0), 1);
    EXPECT_EQ(m_Reg.FindLeastMateDepth(10, key1, 0, 0), 2);  // even depths step down to 2
    EXPECT_EQ(m_Reg.FindLeastMateDepth(9, MakeTestKey(4), 0, 0), -2);
    EXPECT_EQ(m_Reg.FindLeastMateDepth(7, keyNo, 0, 0), 0);
    m_Reg.InsertIntoSubregister(9, MakeTestKey(4), kHeur, kHeurParams, true);
    EXPECT_EQ(m_Reg.FindLeastMateDepth(9, MakeTestKey(4), kHeur, kHeurParams), -1);
}

TEST_F(TemporaryRegisterTest, UseCountsGuardTheSubregisters) {
    for (uint32_t i = 0; i < 6; ++i) m_Reg.InsertIntoSubregister(9, MakeTestKey(i), kHeur, kHeurParams, true);
    m_Reg.AddSubproblemUse(kHeur, kHeurParams);
    EXPECT_EQ(m_Reg.RemoveDoubtful(kHeur, kHeurParams), 0u);  // only lowers the use count
    EXPECT_EQ(m_Reg.GetSecondaryCount(), 6u);
    EXPECT_EQ(m_Reg.RemoveDoubtful(kHeur, kHeurParams), 6u);
    EXPECT_EQ(m_Reg.GetSecondaryCount(), 0u);
    EXPECT_EQ(m_Reg.Find(9, MakeTestKey(0), kHeur, kHeurParams), REGISTER_UNKNOWN);
    // The emptied sub-register stays and takes new results.
    ASSERT_EQ(m_Reg.m_mapSubregisters.size(), 1u);
    m_Reg.InsertIntoSubregister(9, MakeTestKey(0), kHeur, kHeurParams, true);
    EXPECT_EQ(m_Reg.Find(9, MakeTestKey(0), kHeur, kHeurParams), REGISTER_DOUBTFUL);
    EXPECT_EQ(m_Reg.RemoveDoubtful(0, 0), 0u);  // no sub-register for that key
}

TEST_F(TemporaryRegisterTest, CountsAndClears) {
    for (uint32_t i = 0; i < 10; ++i) {
        TChessboard board = MakeTestBoard(MakeTestKey(i));
        m_Reg.Insert(7, &board, true);
    }
    for (uint32_t i = 0; i < 4; ++i) m_Reg.InsertIntoSubregister(9, MakeTestKey(100 + i), kHeur + i % 2, 0, true);
    EXPECT_EQ(m_Reg.GetItemCount(), 14u);
    EXPECT_EQ(m_Reg.GetSecondaryCount(), 4u);
    EXPECT_EQ(m_Reg.m_mapSubregisters.size(), 2u);
    // Clear(-1) keeps the own table and drops every sub-register.
    m_Reg.Clear(-1, true);
    EXPECT_EQ(m_Reg.GetItemCount(), 10u);
    EXPECT_TRUE(m_Reg.m_mapSubregisters.empty());
    EXPECT_EQ(m_Reg.Find(7, MakeTestKey(3), 0, 0), REGISTER_MATE);
    // Clear(1) empties the own table and keeps its bucket array.
    m_Reg.Clear(1, true);
    EXPECT_EQ(m_Reg.GetItemCount(), 0u);
    EXPECT_EQ(m_Reg.m_Table.m_nBucketCount, 1024u);
    // Clear(0) releases it: lookups and stores answer "unknown" and drop until a resize.
    m_Reg.Clear(0, true);
    EXPECT_EQ(m_Reg.m_Table.m_pBuckets, nullptr);
    TChessboard board = MakeTestBoard(MakeTestKey(1));
    m_Reg.Insert(7, &board, true);
    EXPECT_EQ(m_Reg.Find(7, MakeTestKey(1), 0, 0), REGISTER_UNKNOWN);
    m_Reg.Resize(64, false);
    m_Reg.Insert(7, &board, true);
    EXPECT_EQ(m_Reg.Find(7, MakeTestKey(1), 0, 0), REGISTER_MATE);
}

TEST_F(TemporaryRegisterTest, ResizeKeepsItemsOfTableAndSubregisters) {
    for (uint32_t i = 0; i < 500; ++i) {
        TChessboard board = MakeTestBoard(MakeTestKey(i));
        m_Reg.Insert(uint16_t(3 + 2 * (i % 10)), &board, i % 2 == 0);
        m_Reg.InsertIntoSubregister(11, MakeTestKey(i), kHeur, kHeurParams, true);
    }
    m_Reg.Resize(16, true);
    EXPECT_EQ(m_Reg.m_mapSubregisters.begin()->second->m_Table.m_nBucketCount, 16u);
    m_Reg.Resize(4096, true);
    EXPECT_EQ(m_Reg.GetItemCount(), 1000u);
    for (uint32_t i = 0; i < 500; ++i) {
        uint16_t nPlies = uint16_t(3 + 2 * (i % 10));
        EXPECT_EQ(m_Reg.TTemporaryChessboardRegister<0>::Find(nPlies, MakeTestKey(i), ComputePositionHash(MakeTestKey(i))),
                  i % 2 == 0 ? REGISTER_MATE : REGISTER_NO_MATE);
    }
    // Sub-registers made after a resize get the bucket count of the last one.
    m_Reg.InsertIntoSubregister(11, MakeTestKey(1), 1, 1, true);
    EXPECT_EQ(m_Reg.m_mapSubregisters.rbegin()->second->m_Table.m_nBucketCount, 4096u);
}

TEST_F(TemporaryRegisterTest, ThreeMoversAreIgnoredOnceTheCleanUpGaveThemUp) {
    m_Reg.m_bKeepThreeMovers = 0;
    TChessboard b3 = MakeTestBoard(MakeTestKey(3)), b4 = MakeTestBoard(MakeTestKey(4));
    m_Reg.Insert(3, &b3, true);
    m_Reg.Insert(4, &b4, false);
    EXPECT_EQ(m_Reg.Find(3, MakeTestKey(3), 0, 0), REGISTER_UNKNOWN);
    EXPECT_EQ(m_Reg.Find(4, MakeTestKey(4), 0, 0), REGISTER_NO_MATE);
    m_Reg.InsertIntoSubregister(3, MakeTestKey(5), kHeur, 0, true);  // doubtful 3-mover: ignored
    EXPECT_EQ(m_Reg.GetSecondaryCount(), 0u);
    // A clear accepts them again.
    m_Reg.Clear(1, true);
    m_Reg.Insert(3, &b3, true);
    EXPECT_EQ(m_Reg.Find(3, MakeTestKey(3), 0, 0), REGISTER_MATE);
}

TEST_F(TemporaryRegisterTest, MemoryLimitsFollowTheSetting) {
    g_Settings.TempRegLimitMB = 1000;
    m_Reg.ComputeMemoryLimits();
    EXPECT_EQ(m_Reg.m_nMemoryLimit.load(), 1000ull * 1048576ull);
    EXPECT_EQ(m_Reg.m_nUsableMemory.load(), uint64_t(double(1000ull * 1048576ull) * 0.73));
    EXPECT_EQ(m_Reg.m_nItemCapacity.load(), uint32_t(m_Reg.m_nUsableMemory.load() / 96));
    g_Settings.TempRegLimitMB = 0xFFFFFFFFu;  // never above the physical memory
    m_Reg.ComputeMemoryLimits();
    EXPECT_EQ(m_Reg.m_nMemoryLimit.load(), platform::GetPhysicalMemoryBytes());
}

// ---------------------------------------------------------------------------------------
// Depth map

TEST(ChessboardRegister, DepthMapPrunesSupersededEntries) {
    TChessboardRegister<bool> reg;
    reg.m_nItemCapacity = 1000;
    TChessboardRegisterItem key = MakeTestKey(1);
    reg.Insert(9, key, true);
    reg.Insert(7, key, true);
    EXPECT_EQ(reg.GetItemCount(), 1u);  // the mate at 9 went
    reg.Insert(5, key, true);
    EXPECT_EQ(reg.GetItemCount(), 1u);
    EXPECT_EQ(reg.m_mapDepths[5].count(key), 1u);
    EXPECT_EQ(reg.m_mapDepths[7].count(key), 0u);
    EXPECT_EQ(reg.Find(9, key), REGISTER_MATE);
    EXPECT_EQ(reg.Find(3, key), REGISTER_UNKNOWN);
    reg.Insert(3, key, false);
    EXPECT_EQ(reg.Find(1, key), REGISTER_NO_MATE);
    EXPECT_EQ(reg.Find(3, key), REGISTER_NO_MATE);
    // A contradiction is thrown, in English or Polish, and changes nothing.
    try {
        reg.Insert(9, key, false);
        FAIL();
    } catch (const ChessException& s) {
        EXPECT_EQ(s.m_sText, "Incoherent information in TChessboardRegister::Insert()");
    }
    TSettings saved = g_Settings;
    g_Settings.LanguageId = 0;
    EXPECT_THROW(
        {
            try {
                reg.Insert(1, key, true);
            } catch (const ChessException& s) {
                EXPECT_EQ(s.m_sText, "Sprzeczna informacja w TChessboardRegister::Insert()");
                throw;
            }
        },
        ChessException);
    g_Settings = saved;
    EXPECT_EQ(reg.GetItemCount(), 2u);

    // Defences (even plies).
    uint32_t nExtra = 0x12345678, nOut = 0;
    reg.InsertDefence(6, key, true, &nExtra);
    reg.InsertDefence(8, key, true);  // a mate at 8 supersedes the one at 6
    EXPECT_EQ(reg.m_mapDepths[6].count(key), 0u);
    EXPECT_EQ(reg.FindSubproblem(8, key, &nOut), REGISTER_MATE);
    EXPECT_EQ(reg.FindSubproblem(4, key), REGISTER_MATE);
    EXPECT_EQ(reg.FindSubproblem(10, key), REGISTER_UNKNOWN);
    reg.InsertDefence(12, key, false, &nExtra);
    EXPECT_EQ(reg.FindSubproblem(14, key, &nOut), REGISTER_NO_MATE);
    EXPECT_EQ(nOut, nExtra);
    EXPECT_EQ(reg.GetItemCount(), 2u);  // defences are not counted
    try {
        reg.InsertDefence(4, key, false);
        FAIL();
    } catch (const ChessException& s) {
        EXPECT_EQ(s.m_sText, "Incoherent information in TChessboardRegister::InsertDefence()");
    }
    // Without pruning (loading a database) every entry stays.
    reg.m_bPruneRedundant = 0;
    TChessboardRegisterItem key2 = MakeTestKey(2);
    reg.Insert(7, key2, true);
    reg.Insert(5, key2, true);
    EXPECT_EQ(reg.m_mapDepths[7].count(key2), 1u);
    EXPECT_EQ(reg.Clear(), 4u);
    EXPECT_EQ(reg.Find(7, key2), REGISTER_UNKNOWN);
}

TEST(ChessboardRegister, FullDepthMapDropsTheStore) {
    TChessboardRegister<bool> reg;
    reg.m_nItemCapacity = 2;
    reg.Insert(5, MakeTestKey(1), true);
    reg.Insert(5, MakeTestKey(2), true);
    reg.Insert(5, MakeTestKey(3), true);
    EXPECT_EQ(reg.GetItemCount(), 2u);
    EXPECT_EQ(reg.Find(5, MakeTestKey(3)), REGISTER_UNKNOWN);
    EXPECT_EQ(reg.m_nDroppedStores.load(), 1u);
}

TEST_F(TemporaryRegisterTest, SwapExchangesContentButNotLocks) {
    TAggregatedTemporaryChessboardRegister fresh;
    fresh.Resize(16384, true);
    TChessboard board = MakeTestBoard(MakeTestKey(1));
    m_Reg.Insert(7, &board, true);
    m_Reg.InsertIntoSubregister(9, MakeTestKey(2), kHeur, 0, true);
    m_Reg.AddSubproblemUse(kHeur, 0);
    CRwSpinLock* pLock = &m_Reg.m_RegisterLock;

    // A sub-search runs on the fresh register; the problem's results wait aside.
    m_Reg.Swap(fresh);
    EXPECT_EQ(m_Reg.GetItemCount(), 0u);
    EXPECT_EQ(m_Reg.m_Table.m_nBucketCount, 16384u);
    EXPECT_EQ(m_Reg.Find(7, MakeTestKey(1), 0, 0), REGISTER_UNKNOWN);
    EXPECT_EQ(fresh.GetItemCount(), 2u);
    EXPECT_EQ(fresh.Find(9, MakeTestKey(2), kHeur, 0), REGISTER_DOUBTFUL);
    EXPECT_EQ(fresh.m_mapSubregisters.begin()->second->m_pOwner, &fresh);
    EXPECT_EQ(&m_Reg.m_RegisterLock, pLock);

    m_Reg.Swap(fresh);
    EXPECT_EQ(m_Reg.Find(7, MakeTestKey(1), 0, 0), REGISTER_MATE);
    EXPECT_EQ(m_Reg.m_mapSubregisters.begin()->second->m_pOwner, &m_Reg);
    EXPECT_EQ(m_Reg.RemoveDoubtful(kHeur, 0), 0u);  // the use count came back too
    EXPECT_EQ(m_Reg.GetItemCount(), 2u);
}

TEST_F(TemporaryRegisterTest, RegisterLogWritesTwoLinesPerMessage) {
    std::wstring wsSavedStart = platform::GetStartDirectory();
    auto dir = std::filesystem::temp_directory_path() /
               ("quarnel_reglog_" + std::to_string(platform::GetCurrentProcessId()));
    std::filesystem::create_directories(dir);
    platform::SetStartDirectory(dir.wstring());
    g_Settings.RegisterInfoLog = true;
    m_Reg.InsertIntoSubregister(9, MakeTestKey(1), kHeur, kHeurParams, true);
    m_Reg.RemoveDoubtful(kHeur, kHeurParams);
    g_Settings.RegisterInfoLog = false;
    m_Reg.RemoveDoubtful(kHeur, kHeurParams);  // not logged
    std::stringstream text;
    {
        // Closed before the folder is removed: Windows refuses to delete an open file.
        std::ifstream in(dir / "registerInfo.log");
        text << in.rdbuf();
    }
    EXPECT_EQ(text.str(),
              "RemoveDoubtful start., msg params: 16, 768\n\t\t\tElementsIn= 0, DoubtfulElementsIn=1\n"
              "RemoveDoubtful complete., msg params: 16, 768\n\t\t\tElementsIn= 0, DoubtfulElementsIn=0\n");
    platform::SetStartDirectory(wsSavedStart);
    std::filesystem::remove_all(dir);
}
