#include <gtest/gtest.h>

#include "parallel/root_move_distribution.h"

namespace {

struct TMoveCounts {
    int8_t state;
    uint8_t start, running;
};

uint8_t LeastEndedRunCount(std::initializer_list<TMoveCounts> moves) {
    TRootMoveDistribution d;
    for (const TMoveCounts& m : moves) {
        d.m_vMoves.push_back(TMove{uint8_t(d.m_vMoves.size()), 20, 0, 0});
        d.m_vState.push_back(m.state);
        d.m_vStartCount.push_back(m.start);
        d.m_vRunningCount.push_back(m.running);
    }
    return d.GetLeastEndedRunCount();
}

}  // namespace

TEST(RootMoveDistribution, LeastEndedRunCount) {
    EXPECT_EQ(LeastEndedRunCount({}), 255);
    EXPECT_EQ(LeastEndedRunCount({{0, 2, 1}, {1, 0, 0}}), 255);  // no open move
    // An open move nobody took gives 0 wherever it stands.
    EXPECT_EQ(LeastEndedRunCount({{-1, 3, 1}, {-1, 0, 0}}), 0);
    EXPECT_EQ(LeastEndedRunCount({{-1, 0, 0}, {-1, 3, 1}}), 0);
    // (2, 1) then (3, 3): the first sets 1, the second is not below 1.
    EXPECT_EQ(LeastEndedRunCount({{-1, 2, 1}, {-1, 3, 3}}), 1);
    // (3, 3) then (2, 1): the first sets 0, and 0 stays.
    EXPECT_EQ(LeastEndedRunCount({{-1, 3, 3}, {-1, 2, 1}}), 0);
    // Decided moves are skipped; among equal start counts the first decides.
    EXPECT_EQ(LeastEndedRunCount({{5, 1, 0}, {-1, 4, 2}, {-1, 4, 4}}), 2);
    EXPECT_EQ(LeastEndedRunCount({{-128, 200, 100}}), 100);
}
