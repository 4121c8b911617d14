#include "registers/global/engine_run_support.h"

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "problems/chess_problem.h"

namespace {

TMove Move(uint8_t from, uint8_t to, uint8_t kind = 0, uint8_t score = 0)
{
    return TMove{from, to, kind, score};
}

}  // namespace

TEST(EngineRunSupport, ScopedValuesComeBackAlsoOnException)
{
    TChessProblem problem;
    problem.m_nRequiredHeur = 0x11;
    ASSERT_EQ(problem.m_bFinished.load(), 1);
    try {
        TScopedByte finished(&problem.m_bFinished, 0);
        TScopedInt required(&problem.m_nRequiredHeur, 0x200);
        EXPECT_EQ(problem.m_bFinished.load(), 0);
        EXPECT_EQ(problem.m_nRequiredHeur, 0x200u);
        throw ChessException("search failed");
    } catch (const ChessException&) {
    }
    EXPECT_EQ(problem.m_bFinished.load(), 1);
    EXPECT_EQ(problem.m_nRequiredHeur, 0x11u);

    int16_t nPlain = 5;
    {
        TScopedValue guard(&nPlain, int16_t{-3});
        EXPECT_EQ(nPlain, -3);
    }
    EXPECT_EQ(nPlain, 5);
}

TEST(EngineRunSupport, AtomicIncrement16ReturnsTheNewValue)
{
    std::atomic<int16_t> counter{-1};
    EXPECT_EQ(AtomicIncrement16(&counter), 0);
    EXPECT_EQ(AtomicIncrement16(&counter), 1);
    counter = 32767;
    EXPECT_EQ(AtomicIncrement16(&counter), -32768);
}

TEST(EngineRunSupport, HaveSameMoves)
{
    const TMove e2e4 = Move(12, 28), d2d4 = Move(11, 27);
    EXPECT_TRUE(HaveSameMoves(std::vector<TMove>{}, std::vector<TMove>{}));
    EXPECT_TRUE(HaveSameMoves(std::vector<TMove>{e2e4, d2d4}, std::vector<TMove>{d2d4, e2e4}));
    EXPECT_FALSE(HaveSameMoves(std::vector<TMove>{e2e4}, std::vector<TMove>{e2e4, d2d4}));
    EXPECT_FALSE(HaveSameMoves(std::vector<TMove>{e2e4}, std::vector<TMove>{d2d4}));
    // The ordering byte does not count, the promotion kind does.
    EXPECT_TRUE(HaveSameMoves(std::vector<TMove>{Move(52, 60, 12, 9)}, std::vector<TMove>{Move(52, 60, 12, 1)}));
    EXPECT_FALSE(HaveSameMoves(std::vector<TMove>{Move(52, 60, 12)}, std::vector<TMove>{Move(52, 60, 0)}));
    // Only the moves of a are looked up in b.
    EXPECT_TRUE(HaveSameMoves(std::vector<TMove>{e2e4, e2e4}, std::vector<TMove>{e2e4, d2d4}));

    CMoveVector found, expected;
    found.AddMove(e2e4);
    expected.AddMove(e2e4);
    EXPECT_TRUE(HaveSameMoves(found, expected));
}

TEST(EngineRunSupport, FifthLeaseGetsNothingUntilOneIsGivenBack)
{
    TLiveSolutionsPool pool;
    TChessProblem problems[5];
    std::vector<std::unique_ptr<TLiveSolutionsLease>> leases;
    for (int i = 0; i < 4; ++i) {
        leases.push_back(std::make_unique<TLiveSolutionsLease>(&pool));
        TMoveList* pSlot = leases.back()->Acquire(&problems[i].m_pLiveSolutions);
        ASSERT_NE(pSlot, nullptr);
        EXPECT_EQ(problems[i].m_pLiveSolutions, pSlot);
        pSlot->Append(Move(12, 28));
    }
    EXPECT_EQ(pool.m_nInUse.load(), 4u);

    problems[4].m_pLiveSolutions = &pool.m_aSlots[0];  // stale value: must be cleared
    TLiveSolutionsLease fifth(&pool);
    EXPECT_EQ(fifth.Acquire(&problems[4].m_pLiveSolutions), nullptr);
    EXPECT_EQ(problems[4].m_pLiveSolutions, nullptr);

    TMoveList* pFreed = leases[2]->GetSlot();
    leases[2].reset();
    EXPECT_EQ(problems[2].m_pLiveSolutions, nullptr);
    EXPECT_EQ(pool.m_nInUse.load(), 3u);

    TMoveList* pTaken = fifth.Acquire(&problems[4].m_pLiveSolutions);
    EXPECT_EQ(pTaken, pFreed);
    EXPECT_EQ(problems[4].m_pLiveSolutions, pFreed);
    EXPECT_EQ(pTaken->GetPublishedCount(), 0u);
    EXPECT_EQ(pTaken->reservedCount.load(), 0);
    leases.clear();
    EXPECT_EQ(pool.m_nInUse.load(), 1u);
}

TEST(EngineRunSupportConcurrency, LeasesNeverShareAList)
{
    TLiveSolutionsPool pool;
    constexpr int kThreads = 8;
    std::atomic<int> anHolders[TLiveSolutionsPool::SLOTS] = {};
    std::atomic<int> nShared{0};
    std::atomic<int> nTaken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int k = 0; k < 500; ++k) {
                TMoveList* pPublished = nullptr;
                TLiveSolutionsLease lease(&pool);
                TMoveList* pSlot = lease.Acquire(&pPublished);
                if (pSlot == nullptr)
                    continue;
                nTaken.fetch_add(1);
                const auto nIndex = pSlot - pool.m_aSlots;
                if (anHolders[nIndex].fetch_add(1) != 0)
                    nShared.fetch_add(1);
                pSlot->Append(Move(1, 2));
                anHolders[nIndex].fetch_sub(1);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(nShared.load(), 0);
    EXPECT_GT(nTaken.load(), 0);
    EXPECT_EQ(pool.m_nInUse.load(), 0u);
}
