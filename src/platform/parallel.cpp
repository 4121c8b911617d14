#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system_info.h"

namespace platform {

void ParallelFor(int64_t begin, int64_t end, const std::function<void(int64_t)>& body, uint32_t maxThreads)
{
    if (end <= begin) return;
    const uint32_t cores = GetPhysicalCoreCount();
    uint32_t nThreads = maxThreads == 0 ? cores : std::min(maxThreads, cores);
    const uint64_t count = static_cast<uint64_t>(end - begin);
    if (count < nThreads) nThreads = static_cast<uint32_t>(count);
    nThreads = std::max<uint32_t>(nThreads, 1);

    std::atomic<int64_t> next{begin};
    std::atomic<bool> bStop{false};
    std::mutex errorMutex;
    std::exception_ptr firstError;

    auto work = [&] {
        while (!bStop.load(std::memory_order_relaxed)) {
            const int64_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= end) break;
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(errorMutex);
                if (!firstError) firstError = std::current_exception();
                bStop = true;
            }
        }
    };

    std::vector<std::thread> threads;
    threads.reserve(nThreads - 1);
    for (uint32_t t = 1; t < nThreads; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers: the loop still covers every index
        }
    }
    work();
    for (std::thread& t : threads) t.join();
    if (firstError) std::rethrow_exception(firstError);
}

}  // namespace platform
