#include <gtest/gtest.h>

#include "gui/core/app_globals.h"
#include "platform/clock.h"
#include "platform/system_info.h"

TEST(AppGlobals, StartValues) {
    EXPECT_EQ(DefaultThreadCount.load(), platform::GetPhysicalCoreCount());
    EXPECT_GE(DefaultThreadCount.load(), 1u);
    // The first status refresh is not held back by the 500 ms spacing.
    EXPECT_GE(uint32_t(platform::GetTickCount() - StatusRefreshTime.load()), 3600u);
    EXPECT_EQ(ShownBoard.load(), nullptr);
}
