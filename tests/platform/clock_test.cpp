#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(Clock, TicksAreMonotonicAndSleepWaits)
{
    const uint64_t start = platform::GetTickCount64();
    const uint32_t start32 = platform::GetTickCount();
    platform::Sleep(0);  // a yield, returns at once
    platform::Sleep(30);
    const uint64_t end = platform::GetTickCount64();
    EXPECT_GE(end - start, 25u);  // timer granularity on Windows is coarse
    EXPECT_LT(end - start, 5000u);
    // The 32-bit tick is the low half of the 64-bit one: differences agree across a wrap.
    const uint32_t elapsed32 = platform::GetTickCount() - start32;
    EXPECT_GE(elapsed32, 25u);
    EXPECT_LT(elapsed32, 5000u);
    const uint32_t low = static_cast<uint32_t>(platform::GetTickCount64());
    EXPECT_LE(platform::GetTickCount() - low, 1u);
}

TEST(Clock, LocalTimeNowIsTheLocalTimeOfTheSystem)
{
    const std::time_t before = std::time(nullptr);
    const auto local = platform::GetLocalTimeNow();
    const std::time_t after = std::time(nullptr);
    ASSERT_TRUE(local);
    std::tm copy = *local;
    // Read back through the system's own conversion: the moment lies between the two reads.
    const std::time_t now = std::mktime(&copy);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_GE(local->tm_year, 120);
    EXPECT_LE(local->tm_mday, 31);
}
