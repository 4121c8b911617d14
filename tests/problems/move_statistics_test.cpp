#include "problems/move_statistics.h"

#include <gtest/gtest.h>

#include "problems/chess_problem.h"

TEST(MoveStatisticsRecorder, RecordsNodesAndHonoursDiscardAndUnique) {
    TChessProblem problem;
    problem.m_nNodes = 100;
    CMoveStatisticsVector stats;
    stats.m_bUnique = true;
    {
        CMoveStatisticsRecorderPtr r(new CMoveStatisticsRecorder({12, 28, 0, 0}, &problem, &stats));
        r->mark = 1;
        problem.m_nNodes += 42;
    }
    ASSERT_EQ(stats.m_vEntries.size(), 1u);
    EXPECT_EQ(stats.m_vEntries[0].nodes, 42u);
    EXPECT_EQ(stats.m_vEntries[0].mark, 1);
    EXPECT_EQ(stats.m_vEntries[0].move, (TMove{12, 28, 0, 0}));
    { CMoveStatisticsRecorderPtr equal(new CMoveStatisticsRecorder({12, 28, 0x40, 7}, &problem, &stats)); }
    EXPECT_EQ(stats.m_vEntries.size(), 1u);
    {
        CMoveStatisticsRecorderPtr dropped(new CMoveStatisticsRecorder({1, 2, 0, 0}, &problem, &stats));
        dropped->discard = true;
    }
    EXPECT_EQ(stats.m_vEntries.size(), 1u);
    stats.m_bUnique = false;
    { CMoveStatisticsRecorderPtr again(new CMoveStatisticsRecorder({12, 28, 0, 0}, &problem, &stats)); }
    EXPECT_EQ(stats.m_vEntries.size(), 2u);
    CMoveStatisticsRecorderDeleter()(nullptr);
}
