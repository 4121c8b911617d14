#include "solve/solve_setup.h"

#include <gtest/gtest.h>

#include "core/chessboard.h"

TEST(SolveSetup, SchedulerLevelCap)
{
    TChessboard b;
    struct Case { uint16_t rootPlies; uint16_t flags; int16_t requested; int16_t expected; };
    const Case cases[] = {
        {15, 0, 3, 0}, {21, 0, 3, 3}, {21, 2, 3, 2}, {21, 0, 2, 2}, {41, 0, 5, 5},
        {15, 0, -1, -1}, {21, 0, -1, -1}, {21, 2, -1, -1}, {3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        b.rootPlies = c.rootPlies;
        b.selectionFlags = c.flags;
        EXPECT_EQ(LimitSchedulerLevels(b, c.requested), c.expected) << c.rootPlies << " " << c.flags;
    }
}
