#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/system_info.h"

using namespace platform;

TEST(ParallelForConcurrency, VisitsEveryIndexOnceOnAtMostTheCores)
{
    constexpr int64_t kCount = 10000;
    std::vector<std::atomic<int>> visits(kCount);
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    ParallelFor(0, kCount, [&](int64_t i) {
        ++visits[static_cast<size_t>(i)];
        std::lock_guard<std::mutex> lock(idsMutex);
        ids.insert(std::this_thread::get_id());
    });
    for (const auto& v : visits) ASSERT_EQ(v.load(), 1);
    EXPECT_LE(ids.size(), GetPhysicalCoreCount());

    ids.clear();
    ParallelFor(5, 105, [&](int64_t i) {
        EXPECT_GE(i, 5);
        EXPECT_LT(i, 105);
        std::lock_guard<std::mutex> lock(idsMutex);
        ids.insert(std::this_thread::get_id());
    }, 2);
    EXPECT_LE(ids.size(), 2u);
    ParallelFor(3, 3, [](int64_t) { FAIL(); });
}

TEST(ParallelForConcurrency, StopsAtTheFirstExceptionAndRethrowsIt)
{
    std::atomic<int64_t> nCalls{0};
    try {
        ParallelFor(0, 1000000, [&](int64_t i) {
            ++nCalls;
            if (i == 10) throw std::runtime_error("check failed at 10");
            // Each index takes a little while, so that even a thread descheduled right
            // after the failure on a loaded machine cannot let the loop run far on.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "check failed at 10");
    }
    // Indices are handed out in order: after the failure the other threads stop at their
    // next index, far from the end of the range.
    EXPECT_LT(nCalls.load(), 100000);
}
