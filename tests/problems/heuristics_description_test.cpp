#include "problems/heuristics_description.h"

#include <gtest/gtest.h>

#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"

TEST(HeuristicsDescription, CollectSetBitsInAscendingOrder)
{
    std::set<uint32_t> bits{77};
    CollectSetBits(0x80000205u, bits);
    EXPECT_EQ(bits, (std::set<uint32_t>{0x1, 0x4, 0x200, 0x80000000u}));
    CollectSetBits(0, bits);
    EXPECT_TRUE(bits.empty());
}

TEST(HeuristicsDescription, ItemsOfOneHeuristic)
{
    struct Case { uint32_t bit; const char* params; const char* item; };
    const Case cases[] = {
        {SH_KEEPKINGONTHEEDGE, "strict", "SH_DONTLETKINGMOVE"},
        {SH_KEEPKINGONTHEEDGE, "STRICT", "SH_DONTLETKINGMOVE"},
        {SH_KEEPKINGONTHEEDGE, "ALMOST_STRICT", "SH_DONTLETKINGMOVE(excptns)"},
        {SH_KEEPKINGONTHEEDGE, "STRICT,,C2f", "SH_KEEPKINGONTHEEDGE(STRICT,,C2f)"},
        {SH_KEEPKINGONTHEEDGE, "", "SH_KEEPKINGONTHEEDGE"},
        {SH_KEEPKINGWITHINEXTEDGE, "strict", "SH_KEEPKINGWITHINEXTEDGE(strict)"},
        {SH_SEASNAKE, "C3,D4", "SH_SEASNAKE(C3,D4)"},
        {0x100, "", "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeSpecialHeuristic(c.bit, c.params), c.item) << c.params;
}

TEST(HeuristicsDescription, WholeWordWithQuickModeAndDynamicUnblocking)
{
    TChessProblem problem;
    TChessboard& position = *problem.GetRootBoard();
    problem.m_bSafeMode = 0;
    position.pass = 2;  // the pass without heuristics
    position.Heur = 0;
    EXPECT_EQ(DescribeSpecialHeuristics(position, true), "");
    position.context->m_SearchData.m_bApplyDLFUDynamically = 0;
    EXPECT_EQ(DescribeSpecialHeuristics(position, true), " (CannotApplyDLFUDynamically)");
    position.context->m_SearchData.m_bApplyDLFUDynamically = 1;

    position.pass = 1;
    position.Heur = SH_ZUGZWANG | SH_FINDFORCEDMATE | SH_AREKINGSNEAR;
    EXPECT_EQ(DescribeSpecialHeuristics(position, false),
              "SH_AREKINGSNEAR, SH_FINDFORCEDMATE, SH_ZUGZWANG");
    position.Heur = SH_SEASNAKE;
    EXPECT_EQ(DescribeSpecialHeuristics(position, true), "SH_SEASNAKE,  QuickMode");
    position.Heur = 0;
    EXPECT_EQ(DescribeSpecialHeuristics(position, true), " QuickMode");
    // Safe mode, or a pass without heuristics: no remark.
    problem.m_bSafeMode = 1;
    EXPECT_EQ(DescribeSpecialHeuristics(position, true), "");
    problem.m_bSafeMode = 0;
    position.pass = 2;
    position.Heur = SH_KEYLINE;
    position.context->m_SearchData.m_bApplyDLFUDynamically = 0;
    EXPECT_EQ(DescribeSpecialHeuristics(position, true), "SH_KEYLINE (CannotApplyDLFUDynamically)");
}
