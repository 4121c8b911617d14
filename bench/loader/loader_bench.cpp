// The problem-file loader: a file of many problems of the public set's kind (direct mates
// given by FEN) is read into a problem map. Reports problems per second and the bytes the
// loaded map keeps per problem (the allocator's count before and after, file text freed).
// The positions come from the public set when QUARNEL_BENCH_PROBLEMS names it (as
// bench/solve.sh does: ../shared/bench/public.cp beside the repository), else from a few
// built-in ones.
//
//   QUARNEL_BENCH_PROBLEMS=../shared/bench/public.cp bench_loader [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/problem_file.h"

namespace {

struct TSample {
    std::string m_sFen;
    int m_nMoves;
};

std::vector<TSample> LoadSamples()
{
    std::vector<TSample> samples;
    if (const char* szPath = std::getenv("QUARNEL_BENCH_PROBLEMS")) {
        TProblemMap map;
        try {
            ReadProblemFile(platform::Utf8ToWide(szPath), map, false);
        } catch (...) {
        }
        for (const auto& [nId, pProblem] : map)
            if (pProblem->m_chType == PROBLEM_DIRECT_MATE)
                samples.push_back({pProblem->m_pRootBoard->GetFEN(true), (pProblem->m_nPlies + 1) / 2});
        ClearProblemMap(map);
    }
    if (samples.empty()) {
        samples = {{"8/8/8/8/8/1Q6/K7/2k5", 2}, {"4k3/8/4K3/8/8/8/8/R7", 2}, {"7k/5K2/6Q1/8/8/8/8/8", 1}};
    }
    return samples;
}

// A problem file text of n problems cycling through the samples.
std::string MakeFileText(std::int64_t n)
{
    static const std::vector<TSample> samples = LoadSamples();
    std::string sText;
    for (std::int64_t i = 0; i < n; ++i) {
        const TSample& s = samples[static_cast<std::size_t>(i) % samples.size()];
        sText += std::to_string(i + 1) + " #" + std::to_string(s.m_nMoves) + " { FEN: " + s.m_sFen + " }\n";
    }
    return sText;
}

std::size_t AllocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // heap chunks in use and mapped blocks
}

void BM_LoadProblems(benchmark::State& state)
{
    const std::int64_t n = state.range(0);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quarnel_loader_bench_" + std::to_string(n) + ".cp");
    {
        std::ofstream out(path, std::ios::binary);
        out << MakeFileText(n);
    }
    double dBytesPerProblem = 0;
    for (auto _ : state) {
        TProblemMap map;
        const std::size_t nBefore = AllocatedBytes();
        ReadProblemFile(platform::Utf8ToWide(path.string()), map, false);
        const std::size_t nAfter = AllocatedBytes();
        dBytesPerProblem = double(nAfter - nBefore) / double(map.size() ? map.size() : 1);
        state.PauseTiming();
        ClearProblemMap(map);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes_per_problem"] = dBytesPerProblem;
    state.counters["MB_loaded"] = dBytesPerProblem * double(n) / 1048576.0;
}

BENCHMARK(BM_LoadProblems)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
