// The temporary register under the load of a search: 1, 8 and 32 threads probing and
// storing random positions at once, on a register sized as the engine run sizes it for a
// 6-mover (11 plies: 16,384 buckets) and for a 12-mover (23 plies: 4,194,304 buckets).
// Three probes for each store, as at the search's nodes; half of the probed positions are
// known to the register. Prints operations per second; compare the thread counts for
// the scaling.
//
//   bench_register [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "core/chessboard.h"
#include "registers/temporary_register.h"

namespace {

struct TRegisterSize {
    const char* m_szName;
    uint32_t m_nBuckets;
    uint32_t m_nKnownPositions;
};

const TRegisterSize kSizes[2] = {
    {"6-mover", 16384, 200000},
    {"12-mover", 4194304, 2000000},
};

// A position-like key: both kings and eight other men on random squares.
TChessboardRegisterItem MakeRandomKey(std::mt19937_64& rng) {
    static const uint8_t kMen[] = {0x42, 0x42, 0x44, 0x48, 0x4C, 0x50, 0x82, 0x82, 0x84, 0x88};
    TChessboardRegisterItem key{};
    key.m_aSquares[rng() % 64] = 0x41;
    for (;;) {
        uint8_t s = uint8_t(rng() % 64);
        if (!key.m_aSquares[s]) {
            key.m_aSquares[s] = 0x81;
            break;
        }
    }
    for (uint8_t man : kMen) {
        uint8_t s = uint8_t(rng() % 64);
        if (!key.m_aSquares[s]) key.m_aSquares[s] = man;
    }
    return key;
}

struct TFixture {
    std::unique_ptr<TAggregatedTemporaryChessboardRegister> m_pReg;
    std::vector<TChessboardRegisterItem> m_vKeys;  // first half known to the register
};

TFixture& GetFixture(int nSize) {
    static TFixture fixtures[2];
    static std::once_flag once[2];
    std::call_once(once[nSize], [nSize] {
        TFixture& f = fixtures[nSize];
        const TRegisterSize& size = kSizes[nSize];
        f.m_pReg = std::make_unique<TAggregatedTemporaryChessboardRegister>();
        f.m_pReg->Resize(size.m_nBuckets, false);
        f.m_pReg->m_nItemCapacity = 0xFFFFFFFFu;  // no clean-up during the measurement
        std::mt19937_64 rng(uint64_t(nSize) + 1);
        f.m_vKeys.reserve(2 * size.m_nKnownPositions);
        for (uint32_t i = 0; i < 2 * size.m_nKnownPositions; ++i) f.m_vKeys.push_back(MakeRandomKey(rng));
        TChessboard board;
        for (uint32_t i = 0; i < size.m_nKnownPositions; ++i) {
            std::memcpy(board.squares, f.m_vKeys[i].m_aSquares, 64);
            f.m_pReg->Insert(uint16_t(1 + 2 * (i % 6)), &board, i % 3 == 0);
        }
        // One heuristic state with doubtful results, so that probes that miss the own
        // table also look at a sub-register.
        for (uint32_t i = 0; i < size.m_nKnownPositions / 10; ++i)
            f.m_pReg->InsertIntoSubregister(9, f.m_vKeys[i], 0x10, 0, true);
    });
    return fixtures[nSize];
}

void BM_RegisterProbeAndStore(benchmark::State& state) {
    const int nSize = int(state.range(0));
    TFixture& f = GetFixture(nSize);
    TAggregatedTemporaryChessboardRegister& reg = *f.m_pReg;
    // The register stays the same size: stores go to positions of the key pool, which the
    // first iterations of the 32-thread runs fill.
    std::mt19937_64 rng(uint64_t(state.thread_index()) * 7919 + 17);
    const size_t nKeys = f.m_vKeys.size();
    TChessboard board;
    uint64_t nOps = 0, nHits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            const TChessboardRegisterItem& key = f.m_vKeys[rng() % nKeys];
            if ((i & 3) == 3) {
                std::memcpy(board.squares, key.m_aSquares, 64);
                reg.Insert(uint16_t(1 + 2 * (rng() % 6)), &board, (rng() & 1) != 0);
            } else {
                nHits += reg.Find(7, key, 0x10, 0) != REGISTER_UNKNOWN;
            }
            ++nOps;
        }
    }
    state.SetItemsProcessed(int64_t(nOps));
    // Share of probes answered (the counter is averaged over the threads).
    state.counters["answered"] =
        benchmark::Counter(double(nHits) / double(nOps) * 4.0 / 3.0, benchmark::Counter::kAvgThreads);
    state.SetLabel(kSizes[nSize].m_szName);
}

BENCHMARK(BM_RegisterProbeAndStore)
    ->ArgName("size")
    ->Arg(0)
    ->Arg(1)
    ->Threads(1)
    ->Threads(8)
    ->Threads(32)
    ->UseRealTime()
    ->MinTime(1.0);

// Probes only, to tell the cost of the stores' exclusive table lock from the probes'.
void BM_RegisterProbeOnly(benchmark::State& state) {
    const int nSize = int(state.range(0));
    TFixture& f = GetFixture(nSize);
    TAggregatedTemporaryChessboardRegister& reg = *f.m_pReg;
    std::mt19937_64 rng(uint64_t(state.thread_index()) * 104729 + 3);
    const size_t nKeys = f.m_vKeys.size();
    uint64_t nOps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            benchmark::DoNotOptimize(reg.Find(7, f.m_vKeys[rng() % nKeys], 0x10, 0));
            ++nOps;
        }
    }
    state.SetItemsProcessed(int64_t(nOps));
    state.SetLabel(kSizes[nSize].m_szName);
}

BENCHMARK(BM_RegisterProbeOnly)->ArgName("size")->Arg(0)->Arg(1)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(1.0);

// The own table's lookup alone, without the two shared locks of a probe (nobody stores
// meanwhile): what the probes would cost if the lock words were not shared by every thread.
void BM_TableLookupWithoutLocks(benchmark::State& state) {
    const int nSize = int(state.range(0));
    TFixture& f = GetFixture(nSize);
    const TRegisterCombinedMap& table = f.m_pReg->m_Table;
    std::mt19937_64 rng(uint64_t(state.thread_index()) * 15485863 + 5);
    const size_t nKeys = f.m_vKeys.size();
    uint64_t nOps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            const TChessboardRegisterItem& key = f.m_vKeys[rng() % nKeys];
            benchmark::DoNotOptimize(table.FindItem(key, ComputePositionHash(key)));
            ++nOps;
        }
    }
    state.SetItemsProcessed(int64_t(nOps));
    state.SetLabel(kSizes[nSize].m_szName);
}

BENCHMARK(BM_TableLookupWithoutLocks)->ArgName("size")->Arg(0)->Arg(1)->Threads(1)->Threads(8)->Threads(32)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
