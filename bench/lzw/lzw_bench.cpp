// Random-access LZW buffers: packing speed and size, and Get throughput from 1 and 32
// threads, with the data in memory and on disk, on a table of a few million elements.
//
//   bench_lzw [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "platform/text.h"
#include "registers/global/lzw_buffer.h"

using namespace RandomAccessLZWBuffer;

namespace {

constexpr std::uint64_t kElements = 6'000'000;

// Shaped like a mate-distance table: runs of small values, some "unknown" (255).
std::vector<std::uint8_t> MakeTable8()
{
    std::mt19937 rng(2024);
    std::vector<std::uint8_t> data(kElements);
    std::uint64_t i = 0;
    while (i < kElements) {
        std::uint8_t v = static_cast<std::uint8_t>(rng() % 12);
        if (rng() % 7 == 0) {
            v = 255;
        }
        const std::uint32_t nRun = 1 + rng() % 30;
        for (std::uint32_t k = 0; k < nRun && i < kElements; ++k) {
            data[i++] = v;
        }
    }
    return data;
}

const std::vector<std::uint8_t>& Table8()
{
    static const std::vector<std::uint8_t> data = MakeTable8();
    return data;
}

std::wstring PackedFilePath()
{
    static const std::wstring path = [] {
        const auto p = std::filesystem::temp_directory_path() / "quarnel_bench_lzw.packed.lzw";
        CLZWBuffer8x16384 packer(false);
        if (!packer.Pack(Table8().size(), Table8().data(), true) ||
            !packer.Save(platform::Utf8ToWide(p.string()), false, 0)) {
            std::fprintf(stderr, "cannot write %s\n", p.string().c_str());
            std::abort();
        }
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove(std::filesystem::temp_directory_path() / "quarnel_bench_lzw.packed.lzw", error);
        });
        return platform::Utf8ToWide(p.string());
    }();
    return path;
}

CLZWBuffer8x16384& SharedBuffer(bool bDisk)
{
    static std::unique_ptr<CLZWBuffer8x16384> buffers[2];
    static std::once_flag once[2];
    std::call_once(once[bDisk], [bDisk] {
        buffers[bDisk] = std::make_unique<CLZWBuffer8x16384>(false);
        if (!buffers[bDisk]->Load(PackedFilePath(), bDisk)) {
            std::abort();
        }
    });
    return *buffers[bDisk];
}

// Pack time and packed size against the plain array.
template <typename TBuffer>
void BM_Pack(benchmark::State& state)
{
    const auto& data = Table8();
    std::uint64_t nPacked = 0;
    for (auto _ : state) {
        TBuffer buffer(false);
        if (!buffer.Pack(data.size(), data.data(), true)) {
            state.SkipWithError("Pack failed");
            return;
        }
        nPacked = buffer.GetPackedSize() - 8;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    state.counters["plain_bytes"] = static_cast<double>(data.size());
    state.counters["packed_bytes"] = static_cast<double>(nPacked);
    state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(nPacked);
}
BENCHMARK(BM_Pack<CLZWBuffer8x8192>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack<CLZWBuffer8x16384>)->Unit(benchmark::kMillisecond);

// Whole-table decoding speed.
void BM_UnpackAll(benchmark::State& state)
{
    auto& buffer = SharedBuffer(false);
    for (auto _ : state) {
        auto result = buffer.UnpackAll();
        benchmark::DoNotOptimize(result.first.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kElements));
}
BENCHMARK(BM_UnpackAll)->Unit(benchmark::kMillisecond);

// Get at uniformly random indexes: nearly every call decodes a block other than the ones
// the eight slots keep.
void BM_GetRandom(benchmark::State& state, bool bDisk)
{
    auto& buffer = SharedBuffer(bDisk);
    const auto& data = Table8();
    std::mt19937_64 rng(1234 + state.thread_index());
    std::uint64_t nWrong = 0;
    for (auto _ : state) {
        const std::uint64_t i = rng() % kElements;
        nWrong += buffer.Get(i) != data[i];
    }
    if (nWrong != 0) {
        state.SkipWithError("wrong element");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_GetRandom, memory, false)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();
BENCHMARK_CAPTURE(BM_GetRandom, disk, true)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();

// Get in bursts of 64 reads near each other (one block), as a search revisits similar
// positions: the slot that keeps the block answers most of them.
void BM_GetClustered(benchmark::State& state, bool bDisk)
{
    auto& buffer = SharedBuffer(bDisk);
    std::mt19937_64 rng(99 + state.thread_index());
    std::uint64_t nBase = 0;
    std::uint32_t k = 0;
    for (auto _ : state) {
        if (k++ % 64 == 0) {
            nBase = rng() % (kElements - 16384);
        }
        benchmark::DoNotOptimize(buffer.Get(nBase + rng() % 16384));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_GetClustered, memory, false)->Threads(1)->Threads(32)->UseRealTime();
BENCHMARK_CAPTURE(BM_GetClustered, disk, true)->Threads(1)->Threads(32)->UseRealTime();

// The same reads with the kept blocks forgotten before each one: what the slots save.
void BM_GetClusteredWithoutCache(benchmark::State& state)
{
    auto& buffer = SharedBuffer(false);
    std::mt19937_64 rng(99);
    std::uint64_t nBase = 0;
    std::uint32_t k = 0;
    for (auto _ : state) {
        if (k++ % 64 == 0) {
            nBase = rng() % (kElements - 16384);
        }
        buffer.DropCache();
        benchmark::DoNotOptimize(buffer.Get(nBase + rng() % 16384));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GetClusteredWithoutCache);

}  // namespace

BENCHMARK_MAIN();
