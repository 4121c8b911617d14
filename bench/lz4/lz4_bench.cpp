// Compression and decompression throughput of the program's LZ4 coders next to liblz4's
// on the same data: register-shaped records and random bytes.
#include <benchmark/benchmark.h>
#include <lz4.h>

#include "registers/lz4_coder.h"
#include "registers/lz4_test_data.h"

namespace {

enum EData { REGISTER, RANDOM };

const std::vector<uint8_t>& GetData(int64_t nKind, int64_t nSize) {
    static std::vector<uint8_t> cache[2][2];
    const int nSlot = nSize > (1 << 20) ? 1 : 0;
    std::vector<uint8_t>& v = cache[nKind][nSlot];
    if (v.size() != size_t(nSize))
        v = nKind == REGISTER ? MakeRegisterLikeBytes(size_t(nSize), 1) : MakeRandomBytes(size_t(nSize), 1);
    return v;
}

void Report(benchmark::State& state, size_t nInput, size_t nOutput) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(nInput));
    state.counters["ratio%"] = 100.0 * double(nOutput) / double(nInput);
}

void BM_CompressLZ4(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    TByteBuffer out;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressLZ4(data, out));
    Report(state, data.size(), out.size());
}

void BM_CompressLZ4e(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    TByteBuffer out;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressLZ4e(data, out));
    Report(state, data.size(), out.size());
}

void BM_CompressLZ4WithThreads(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    TByteBuffer out;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompressLZ4WithThreads(data, out));
    Report(state, data.size(), out.size());
}

void BM_LibLZ4Compress(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    std::vector<char> out(size_t(LZ4_compressBound(int(data.size()))));
    int n = 0;
    for (auto _ : state) {
        n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), out.data(),
                                 int(data.size()), int(out.size()));
        benchmark::DoNotOptimize(n);
    }
    Report(state, data.size(), size_t(n));
}


void BM_DecompressLZ4(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    TByteBuffer chunk, out;
    CompressLZ4(data, chunk);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecompressLZ4Chunk(chunk, out));
    Report(state, data.size(), chunk.size());
}

void BM_DecompressLZ4e(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    TByteBuffer chunk, out;
    CompressLZ4e(data, chunk);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecompressLZ4Chunk(chunk, out));
    Report(state, data.size(), chunk.size());
}

// liblz4 decoding its own block, and decoding ours (the same block format).
void BM_LibLZ4Decompress(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    std::vector<char> block(size_t(LZ4_compressBound(int(data.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), block.data(),
                                       int(data.size()), int(block.size()));
    std::vector<char> out(data.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(LZ4_decompress_safe(block.data(), out.data(), n, int(out.size())));
    Report(state, data.size(), size_t(n));
}

void BM_LibLZ4DecompressOurBlock(benchmark::State& state) {
    const auto& data = GetData(state.range(0), state.range(1));
    TByteBuffer chunk;
    CompressLZ4(data, chunk);
    std::vector<char> block(chunk.begin() + LZ4_CHUNK_HEADER_SIZE, chunk.end());
    block.resize(block.size() + 16, 0);
    std::vector<char> out(data.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(LZ4_decompress_safe_partial(block.data(), out.data(),
                                                             int(block.size()), int(out.size()),
                                                             int(out.size())));
    Report(state, data.size(), chunk.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t nKind : {REGISTER, RANDOM})
        for (int64_t nSize : {int64_t(64) << 10, int64_t(8) << 20})
            b->Args({nKind, nSize});
    b->ArgNames({"random", "bytes"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_CompressLZ4)->Apply(Sizes);
BENCHMARK(BM_CompressLZ4e)->Apply(Sizes);
BENCHMARK(BM_CompressLZ4WithThreads)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_LibLZ4Compress)->Apply(Sizes);
BENCHMARK(BM_DecompressLZ4)->Apply(Sizes);
BENCHMARK(BM_DecompressLZ4e)->Apply(Sizes);
BENCHMARK(BM_LibLZ4Decompress)->Apply(Sizes);
BENCHMARK(BM_LibLZ4DecompressOurBlock)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
