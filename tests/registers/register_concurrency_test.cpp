// Many threads storing, probing and cleaning one temporary register at once.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "problems/settings.h"
#include "registers/register_test_support.h"
#include "registers/temporary_register.h"

namespace {

constexpr int kThreads = 32;
constexpr uint32_t kKeysPerThread = 200;
constexpr uint32_t kSharedKeys = 200;  // probed and stored by every thread
constexpr uint16_t kPreciousPlies = 301;  // beyond the deepest clean-up (255)

// What a key means in this test: mate or no mate within a depth fixed by its number.
bool IsMateKey(uint32_t n) { return n % 2 == 0; }
uint16_t PliesOfKey(uint32_t n) { return n % 7 == 0 ? kPreciousPlies : uint16_t(3 + n % 40); }

}  // namespace

TEST(RegisterConcurrency, StoresProbesAndCleanUpsFromManyThreads) {
    TSettings saved = g_Settings;
    g_Settings.AutoSaveMinutes = 0;
    g_Settings.CheckTempRegCoherency = false;
    g_shLastRemovedLevel = 0;

    TAggregatedTemporaryChessboardRegister reg;
    // Room for a quarter of what the threads store: clean-ups must run meanwhile.
    PrepareRegister(reg, 512, (kThreads * kKeysPerThread + kSharedKeys) / 4);

    std::atomic<uint32_t> nContradictions{0};
    std::atomic<uint32_t> nPreciousRetries{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 rng{uint32_t(t)};
            const uint32_t nHeur = uint32_t(t % 4);
            if (t % 8 == 0) reg.AddSubproblemUse(nHeur, 0);
            auto checkAnswer = [&](uint32_t n, uint8_t chAnswer) {
                // An answer may be "unknown" (removed, dropped or not yet stored), never
                // the opposite of what was stored.
                uint8_t chExpected = IsMateKey(n) ? REGISTER_MATE : REGISTER_NO_MATE;
                if (chAnswer != chExpected && chAnswer != REGISTER_UNKNOWN) nContradictions++;
            };
            for (uint32_t i = 0; i < kKeysPerThread + kSharedKeys; ++i) {
                uint32_t n = i < kKeysPerThread ? kSharedKeys + uint32_t(t) * kKeysPerThread + i : rng() % kSharedKeys;
                TChessboardRegisterItem key = MakeTestKey(n);
                TChessboard board = MakeTestBoard(key);
                uint16_t nPlies = PliesOfKey(n);
                reg.Insert(nPlies, &board, IsMateKey(n));
                checkAnswer(n, reg.Find(nPlies, key, nHeur, 0));
                if (nPlies == kPreciousPlies) {
                    // A store may be dropped while the register is full; the deep results
                    // are stored again until they are in.
                    while (reg.Find(nPlies, key, nHeur, 0) == REGISTER_UNKNOWN) {
                        nPreciousRetries++;
                        std::this_thread::yield();
                        reg.Insert(nPlies, &board, IsMateKey(n));
                    }
                }
                // Doubtful results of this thread's heuristic state, on keys of their own.
                if (i % 3 == 0) {
                    TChessboardRegisterItem doubtful = MakeTestKey(n, 0x77);
                    reg.InsertIntoSubregister(9, doubtful, nHeur, 0, true);
                    uint8_t chAnswer = reg.Find(9, doubtful, nHeur, 0);
                    if (chAnswer != REGISTER_DOUBTFUL && chAnswer != REGISTER_UNKNOWN) nContradictions++;
                }
                if (t % 4 == 0 && i % 150 == 0) reg.EmptySomeDataWhenRegisterFull(true);
                if (t % 8 == 0 && i == kKeysPerThread) reg.RemoveDoubtful(nHeur, 0);
            }
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(nContradictions.load(), 0u);
    EXPECT_GT(g_shLastRemovedLevel.load(), 0) << "no clean-up ran";

    // Every deep result is there with its depth; every other result is there with its own
    // depth or was removed; the counters agree with the tables.
    uint32_t nFound = 0;
    for (uint32_t n = 0; n < kSharedKeys + kThreads * kKeysPerThread; ++n) {
        TChessboardRegisterItem key = MakeTestKey(n);
        uint32_t nDepths = GetOwnDepths(reg, key);
        uint16_t nPlies = PliesOfKey(n);
        if (nPlies == kPreciousPlies) {
            ASSERT_NE(nDepths, 0xFFFFFFFFu) << "deep result lost: " << n;
        }
        if (nDepths == 0xFFFFFFFFu) continue;
        ++nFound;
        uint32_t nExpected = IsMateKey(n) ? nPlies : uint32_t(nPlies) << 16;
        ASSERT_EQ(nDepths, nExpected) << n;
    }
    EXPECT_EQ(reg.m_nTableItemCount.load(), reg.m_Table.CountItems());
    EXPECT_EQ(reg.m_nTableItemCount.load(), nFound);
    uint64_t nSubItems = 0;
    for (auto& [nKey, pSub] : reg.m_mapSubregisters) {
        EXPECT_EQ(pSub->m_nTableItemCount.load(), pSub->m_Table.CountItems());
        nSubItems += pSub->m_Table.CountItems();
        (void)nKey;
    }
    EXPECT_EQ(reg.GetSecondaryCount(), nSubItems);
    std::printf("found %u of %u, dropped stores %llu, deep retries %u, last level %d\n", nFound,
                kSharedKeys + kThreads * kKeysPerThread, (unsigned long long)reg.m_nDroppedStores.load(),
                nPreciousRetries.load(), int(g_shLastRemovedLevel.load()));
    g_Settings = saved;
}
