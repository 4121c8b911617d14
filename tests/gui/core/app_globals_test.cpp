#include <gtest/gtest.h>

#include "gui/core/app_globals.h"
#include "platform/clock.h"

TEST(AppGlobals, StartValues) {
    // The first status refresh is not held back by the 500 ms spacing.
    EXPECT_GE(uint32_t(platform::GetTickCount() - StatusRefreshTime.load()), 3600u);
}
