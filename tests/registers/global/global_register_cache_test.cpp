// The register cache: loading on demand and once, users, eviction within the budget, the
// board gate, generation mode, unloading; and many threads at once.
#include "precalc_test_support.h"

#include "core/make_move_routines.h"
#include "registers/global/global_register_lookup.h"

#include "parallel/search_context.h"
#include "platform/clock.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "registers/global/stored_position_key.h"

#include <atomic>
#include <set>
#include <thread>

using namespace precalc_test;

namespace {

// A pawnless three-man type's table as a ".precalc.lz4" file (and optionally the plain
// file beside it); returns the data.
std::vector<std::uint8_t> WriteLZ4Type(const std::filesystem::path& dir, const char* szType, std::uint32_t nSeed,
                                       bool bAlsoPlain)
{
    TGlobalRegister shape(GetTypeCodeFromName(szType));
    const std::vector<std::uint8_t> data = MakeTypeData(shape.GetPositionCount(), nSeed);
    TByteBuffer packed;
    EXPECT_TRUE(CompressLZ4(data, packed));
    const std::string base = GetPrecalcFileBaseName(szType) + ".precalc";
    WriteFileBytes(dir / "Precalc" / (base + ".lz4"), packed);
    if (bAlsoPlain) {
        WriteFileBytes(dir / "Precalc" / base, data);
    }
    return data;
}

TChessboard MakeBoardOfType(const char* szType, std::uint64_t nIndex)
{
    return FindBoardOfType(TGlobalRegister(GetTypeCodeFromName(szType)), nIndex);
}

bool IsCached(TGlobalRegisterCache& cache, const char* szType)
{
    std::map<std::string, TGlobalRegisterCache::TRegisterInfo> statistics;
    cache.GetStatistics(statistics);
    const auto it = statistics.find(szType);
    return it != statistics.end() && it->second.m_pRegister != nullptr;
}

std::int32_t GetUsers(TGlobalRegisterCache& cache, const char* szType)
{
    std::map<std::string, TGlobalRegisterCache::TRegisterInfo> statistics;
    cache.GetStatistics(statistics);
    return statistics[szType].m_nUsers;
}

class GlobalRegisterCache : public CPrecalcTest {};

TEST_F(GlobalRegisterCache, TypeWithoutDataIsAskedForOnce)
{
    const TChessboard board = MakeBoardOfType("R", 5000);
    EXPECT_EQ(GetGlobalRegisterForPosition(nullptr, board), nullptr);
    EXPECT_EQ(GetGlobalRegisterForPosition(nullptr, board), nullptr);
    EXPECT_EQ(m_pCache->m_nLoadsStarted.load(), 1u);
    EXPECT_NE(ReadLog().find("No precalculated data for position type R"), std::string::npos);
    std::map<std::string, TGlobalRegisterCache::TRegisterInfo> statistics;
    m_pCache->GetStatistics(statistics);
    EXPECT_EQ(statistics["R"].m_nMemory, -1);
}

TEST_F(GlobalRegisterCache, UsersAreCountedAndReleased)
{
    WriteLZ4Type(m_dir, "Q", 1, false);
    const TChessboard board = MakeBoardOfType("Q", 7000);
    TGlobalRegister* pFirst = GetGlobalRegisterForPosition(nullptr, board);
    ASSERT_NE(pFirst, nullptr);
    {
        CGlobalRegisterHandle second(GetGlobalRegisterForPlainType(nullptr, board));
        EXPECT_EQ(second.Get(), pFirst);
        EXPECT_EQ(GetUsers(*m_pCache, "Q"), 2);
    }
    EXPECT_EQ(GetUsers(*m_pCache, "Q"), 1);
    MarkGlobalRegisterUsed(nullptr, pFirst, false);
    EXPECT_EQ(GetUsers(*m_pCache, "Q"), 0);
    EXPECT_EQ(m_pCache->m_nLoadsStarted.load(), 1u);

    // During a generation nothing is counted.
    m_pCache->MarkGenerationTarget("Q", true);
    TGlobalRegister* pDuring = GetGlobalRegisterForPosition(nullptr, board);
    EXPECT_EQ(pDuring, pFirst);
    MarkGlobalRegisterUsed(nullptr, pDuring, false);
    m_pCache->MarkGenerationTarget("Q", false);
    EXPECT_EQ(GetUsers(*m_pCache, "Q"), 0);
    EXPECT_TRUE(m_pCache->m_mapGenerationTargets.empty());
}

TEST_F(GlobalRegisterCache, TwoThreadsLoadingOneTypeLoadItOnce)
{
    WriteLZ4Type(m_dir, "Q", 2, false);
    const TChessboard board = MakeBoardOfType("Q", 3000);
    for (int nRound = 0; nRound < 20; ++nRound) {
        m_pCache->UnloadRegisters(false);
        const std::uint64_t nLoadsBefore = m_pCache->m_nLoadsStarted.load();
        std::atomic<int> nReady{0};
        TGlobalRegister* aFound[2] = {nullptr, nullptr};
        std::thread threads[2];
        for (int t = 0; t < 2; ++t) {
            threads[t] = std::thread([&, t] {
                ++nReady;
                while (nReady.load() < 2) {
                }
                aFound[t] = GetGlobalRegisterForPosition(nullptr, board);
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        ASSERT_NE(aFound[0], nullptr);
        EXPECT_EQ(aFound[0], aFound[1]);
        EXPECT_EQ(m_pCache->m_nLoadsStarted.load(), nLoadsBefore + 1);
        EXPECT_EQ(GetUsers(*m_pCache, "Q"), 2);
        MarkGlobalRegisterUsed(nullptr, aFound[0], false);
        MarkGlobalRegisterUsed(nullptr, aFound[1], false);
    }
}

// A second thread waits for the first one's load of the type, and gives up when its
// problem is stopped for all threads.
TEST_F(GlobalRegisterCache, WaitForAnotherThreadsLoadEndsOnStop)
{
    // The first load stops at a question (saving an unpacked LZW copy) until released.
    struct CBlockingHost : platform::CConsoleUiHost {
        std::atomic<bool> m_bAsked{false}, m_bRelease{false};
        platform::UiAnswer AskQuestion(std::wstring_view, std::wstring_view, platform::UiButtons,
                                       platform::UiAnswer) override
        {
            m_bAsked = true;
            while (!m_bRelease.load()) {
                platform::Sleep(1);
            }
            return platform::UiAnswer::No;
        }
    } host;
    platform::SetUiHost(&host);
    g_Settings.UseDataPackedForRandomAccess = 1;
    g_Settings.AskIfSaveAfterDecompressAllToMem = true;
    TGlobalRegister shape(GetTypeCodeFromName("Q"));
    WriteFileBytes(PrecalcFile("Q", ".packed.lzw"), PackLZW(MakeTypeData(shape.GetPositionCount(), 6)));
    const TChessboard board = MakeBoardOfType("Q", 2000);

    TGlobalRegister* pLoaded = nullptr;
    std::thread loader([&] {
        CGlobalRegisterDialogScope mayAsk;
        pLoaded = GetGlobalRegisterForPosition(nullptr, board);
    });
    while (!host.m_bAsked.load()) {
        platform::Sleep(1);
    }
    TChessProblem problem;
    TChessboard waiting = board;
    waiting.problem = &problem;
    std::atomic<bool> bDone{false};
    TGlobalRegister* pWaited = nullptr;
    std::thread waiter([&] {
        pWaited = GetGlobalRegisterForPosition(nullptr, waiting);
        bDone = true;
    });
    platform::Sleep(30);
    EXPECT_FALSE(bDone.load());  // still waiting for the load
    problem.m_shSolveValue = SOLVE_ALL_THREADS;
    problem.m_chSolveState = SOLVE_STOP;
    waiter.join();
    EXPECT_EQ(pWaited, nullptr);
    host.m_bRelease = true;
    loader.join();
    platform::SetUiHost(nullptr);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(m_pCache->m_nLoadsStarted.load(), 1u);
    MarkGlobalRegisterUsed(nullptr, pLoaded, false);
}

TEST_F(GlobalRegisterCache, EvictionTakesTheLeastRecentlyUsedAndNeverOneInUse)
{
    // Room for two of the three tables (40,960 bytes each).
    g_Settings.PrecalcLimitBytes = 100000;
    const char* aTypes[3] = {"Q", "R", "B"};
    TChessboard aBoards[3];
    for (int t = 0; t < 3; ++t) {
        WriteLZ4Type(m_dir, aTypes[t], 10 + t, false);
        aBoards[t] = MakeBoardOfType(aTypes[t], 4000);
    }
    const auto useOnce = [&](int t) {
        TGlobalRegister* pRegister = GetGlobalRegisterForPosition(nullptr, aBoards[t]);
        ASSERT_NE(pRegister, nullptr) << aTypes[t];
        MarkGlobalRegisterUsed(nullptr, pRegister, false);
        platform::Sleep(3);  // distinct last-use stamps
    };
    useOnce(0);
    useOnce(1);
    useOnce(0);  // Q is now newer than R
    useOnce(2);
    EXPECT_TRUE(IsCached(*m_pCache, "Q"));
    EXPECT_FALSE(IsCached(*m_pCache, "R"));
    EXPECT_TRUE(IsCached(*m_pCache, "B"));
    EXPECT_LE(GetGlobalRegisterMemoryInUse(), g_Settings.PrecalcLimitBytes);

    // Q is older than B, but in use: B goes.
    TGlobalRegister* pHeld = GetGlobalRegisterForPosition(nullptr, aBoards[0]);
    ASSERT_NE(pHeld, nullptr);
    useOnce(1);
    EXPECT_TRUE(IsCached(*m_pCache, "Q"));
    EXPECT_TRUE(IsCached(*m_pCache, "R"));
    EXPECT_FALSE(IsCached(*m_pCache, "B"));
    EXPECT_EQ(m_pCache->m_nEvictions.load(), 2u);

    // Only one table fits and it is in use: the new type cannot be held.
    g_Settings.PrecalcLimitBytes = 50000;
    EXPECT_EQ(GetGlobalRegisterForPosition(nullptr, aBoards[2]), nullptr);
    EXPECT_TRUE(IsCached(*m_pCache, "Q"));
    MarkGlobalRegisterUsed(nullptr, pHeld, false);
}

TEST_F(GlobalRegisterCache, WithoutMemoryTheLoadFallsBackToDiskAccess)
{
    g_Settings.PrecalcLimitBytes = 50000;
    WriteLZ4Type(m_dir, "Q", 1, true);
    const std::vector<std::uint8_t> data = WriteLZ4Type(m_dir, "R", 2, true);
    CGlobalRegisterHandle held(GetGlobalRegisterForPosition(nullptr, MakeBoardOfType("Q", 100)));
    ASSERT_TRUE(held);
    EXPECT_FALSE(held.Get()->HasOpenFile());
    CGlobalRegisterHandle second(GetGlobalRegisterForPosition(nullptr, MakeBoardOfType("R", 100)));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second.Get()->HasOpenFile());
    EXPECT_EQ(second.Get()->GetResultByIndex(4321), ExpectedResult(data[4321]));
}

TEST_F(GlobalRegisterCache, UnloadWithoutUsersKeepsRegistersInUseAndMissingTypes)
{
    WriteLZ4Type(m_dir, "Q", 1, false);
    WriteLZ4Type(m_dir, "R", 2, false);
    CGlobalRegisterHandle held(GetGlobalRegisterForPosition(nullptr, MakeBoardOfType("Q", 100)));
    ASSERT_TRUE(held);
    MarkGlobalRegisterUsed(nullptr, GetGlobalRegisterForPosition(nullptr, MakeBoardOfType("R", 100)), false);
    EXPECT_EQ(GetGlobalRegisterForPosition(nullptr, MakeBoardOfType("N", 100)), nullptr);
    m_pCache->UnloadRegisters(true);
    std::map<std::string, TGlobalRegisterCache::TRegisterInfo> statistics;
    m_pCache->GetStatistics(statistics);
    EXPECT_EQ(statistics.count("Q"), 1u);
    EXPECT_EQ(statistics.count("R"), 0u);
    EXPECT_EQ(statistics.count("N"), 1u);

    // Dropping the type forgets its "no data" mark; a register in use is waited for.
    m_pCache->DropRegisterForPosition(MakeBoardOfType("N", 100));
    std::thread releaser([&] {
        platform::Sleep(20);
        ReleaseGlobalRegisterHandle(held);
    });
    m_pCache->DropRegisterForPosition(MakeBoardOfType("Q", 100));
    releaser.join();
    m_pCache->GetStatistics(statistics);
    EXPECT_TRUE(statistics.empty());
}

TEST_F(GlobalRegisterCache, MemoryInUseCountsLoadedRegistersAndOtherPendingLoads)
{
    EXPECT_EQ(GetGlobalRegisterMemoryInUse(), 0u);
    const std::vector<std::uint8_t> data = WriteLZ4Type(m_dir, "Q", 1, false);
    CGlobalRegisterHandle held(GetGlobalRegisterForPosition(nullptr, MakeBoardOfType("Q", 100)));
    ASSERT_TRUE(held);
    EXPECT_EQ(GetGlobalRegisterMemoryInUse(), data.size());
    platform::CCriticalSectionScope mapLock(m_pCache->m_mapLock);
    platform::CCriticalSectionScope pendingLock(GetGlobalRegisterPendingLock());
    EXPECT_EQ(m_pCache->GetMemoryInUse(GetTypeCodeFromName("R")), data.size());
}

TEST_F(GlobalRegisterCache, BoardGateRefusesOnlyBeforeALoad)
{
    // White queen and two other men, 14 plies, no edge heuristic, no brute force: too
    // short to load; once the type is there, the same call finds it.
    TChessboard board;
    board.squares[String2Square("a1")] = LetterToPieceCode[static_cast<unsigned char>('K')];
    board.squares[String2Square("h8")] = LetterToPieceCode[static_cast<unsigned char>('k')];
    board.squares[String2Square("d4")] = LetterToPieceCode[static_cast<unsigned char>('Q')];
    board.squares[String2Square("c6")] = LetterToPieceCode[static_cast<unsigned char>('R')];
    board.squares[String2Square("f3")] = LetterToPieceCode[static_cast<unsigned char>('r')];
    ASSERT_TRUE(board.InitFromSquaresNoThrow(true));
    board.pliesLeft = 14;
    EXPECT_EQ(GetGlobalRegisterForBoard(nullptr, board), nullptr);
    EXPECT_EQ(m_pCache->m_nLoadsStarted.load(), 0u);
    board.pliesLeft = 19;
    EXPECT_EQ(GetGlobalRegisterForBoard(nullptr, board), nullptr);  // no files: not available
    EXPECT_EQ(m_pCache->m_nLoadsStarted.load(), 1u);

    const std::uint64_t nCode = GetTypeCodeFromName("QRr");
    m_pCache->DropRegisterForPosition(board);
    auto* pRegister = new TGlobalRegister(nCode);
    {
        platform::CCriticalSectionScope mapLock(m_pCache->m_mapLock);
        m_pCache->m_mapRegisters[nCode] = pRegister;
        platform::CCriticalSectionScope usageLock(m_pCache->m_usageLock);
        m_pCache->m_mapUsage[pRegister] = TGlobalRegisterCache::TUsage{};
    }
    board.pliesLeft = 14;
    EXPECT_EQ(GetGlobalRegisterForBoard(nullptr, board), pRegister);
    MarkGlobalRegisterUsed(nullptr, pRegister, false);
}

TEST_F(GlobalRegisterCache, MakeMoveMarksPositionsTheDataCovers)
{
    // Qa1xb2 leaves queen against bare king with 20 plies to go.
    const auto isCovered = [] {
        TPositionWithContext line("4k3/8/8/8/8/8/1r6/QK6 w", 21);
        TChessboard* pChild = nullptr;
        EXPECT_EQ(line.Try("a1b2", SearchWhite, &pChild), MOVE_MADE);
        return (pChild->selectionFlags & 0x800) != 0;
    };
    EXPECT_FALSE(isCovered());  // no data for the type
    m_pCache->UnloadRegisters(false);
    WriteLZ4Type(m_dir, "Q", 1, true);
    EXPECT_TRUE(isCovered());
    EXPECT_TRUE(IsTypeLoadedInMemory(GetTypeCodeFromName("Q")));
    EXPECT_FALSE(IsTypeLoadedInMemory(GetTypeCodeFromName("R")));
    EXPECT_EQ(GetUsers(*m_pCache, "Q"), 0);

    // Read from disk: not "loaded in memory".
    m_pCache->UnloadRegisters(false);
    std::filesystem::remove(PrecalcFile("Q", ".lz4"));
    g_Settings.GlobalRegisterForceDiskAccess = true;
    CGlobalRegisterHandle held(GetGlobalRegisterForPosition(nullptr, MakeBoardOfType("Q", 100)));
    ASSERT_TRUE(held);
    EXPECT_TRUE(IsGlobalRegisterReadFromDisk(held.Get()));
    EXPECT_FALSE(IsTypeLoadedInMemory(GetTypeCodeFromName("Q")));
}

TEST(StoredPositionKeyOrder, SquaresThenPlies)
{
    StoredPositionKeyLess less;
    std::pair<std::array<std::uint8_t, 64>, std::uint16_t> a{}, b{};
    a.second = 11;
    b.second = 15;
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
    EXPECT_FALSE(less(a, a));
    // A black piece orders after a white piece and after an empty square.
    b = a;
    a.first[10] = 0x4C;
    b.first[10] = 0x81;
    EXPECT_TRUE(less(a, b));
    a.first[10] = 0;
    EXPECT_TRUE(less(a, b));
    std::set<std::pair<std::array<std::uint8_t, 64>, std::uint16_t>, StoredPositionKeyLess> keys{a, b};
    a.second = 15;
    keys.insert(a);
    EXPECT_EQ(keys.size(), 3u);
}

// 32 threads look up positions of four types while a small budget makes the cache evict
// and reload, and a janitor drops types now and then.
class GlobalRegisterCacheConcurrency : public CPrecalcTest {};

TEST_F(GlobalRegisterCacheConcurrency, LookupsWhileEvictingAndReloading)
{
    g_Settings.PrecalcLimitBytes = 100000;  // two of the four tables in memory
    const char* aTypes[4] = {"Q", "R", "B", "N"};
    struct TProbe {
        TChessboard m_board;
        std::uint16_t m_nExpected;
    };
    std::vector<TProbe> probes[4];
    for (int t = 0; t < 4; ++t) {
        const std::vector<std::uint8_t> data = WriteLZ4Type(m_dir, aTypes[t], 20 + t, true);
        TGlobalRegister shape(GetTypeCodeFromName(aTypes[t]));
        for (const auto& [board, nIndex] : MakePositions(shape, 397, 1 + t)) {
            probes[t].push_back(TProbe{board, ExpectedResult(data[nIndex])});
        }
        ASSERT_FALSE(probes[t].empty());
    }
    std::atomic<std::uint64_t> nWrong{0}, nFound{0};
    std::atomic<bool> bStop{false};
    std::vector<std::thread> threads;
    for (int nThread = 0; nThread < 32; ++nThread) {
        threads.emplace_back([&, nThread] {
            std::minstd_rand random(nThread + 1);
            for (int i = 0; i < 400; ++i) {
                const int t = static_cast<int>(random() % 4);
                const TProbe& probe = probes[t][random() % probes[t].size()];
                TGlobalRegister* pRegister = GetGlobalRegisterForPosition(nullptr, probe.m_board);
                if (pRegister == nullptr) {
                    continue;
                }
                ++nFound;
                if (pRegister->m_nTypeCode != GetTypeCodeFromName(aTypes[t]) ||
                    pRegister->IsMateByIndex(probe.m_board) != probe.m_nExpected) {
                    ++nWrong;
                }
                MarkGlobalRegisterUsed(nullptr, pRegister, false);
            }
        });
    }
    std::thread janitor([&] {
        int t = 0;
        while (!bStop.load()) {
            m_pCache->DropRegisterForPosition(probes[t].front().m_board);
            t = (t + 1) % 4;
            platform::Sleep(2);
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    bStop = true;
    janitor.join();
    EXPECT_EQ(nWrong.load(), 0u);
    EXPECT_GT(nFound.load(), 32u * 400 / 2);
    EXPECT_GT(m_pCache->m_nLoadsStarted.load(), 4u);
    EXPECT_GT(m_pCache->m_nEvictions.load(), 0u);
    EXPECT_LE(GetGlobalRegisterMemoryInUse(), g_Settings.PrecalcLimitBytes);
}

}  // namespace
