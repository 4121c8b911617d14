#include "platform/clock.h"

#include <gtest/gtest.h>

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
