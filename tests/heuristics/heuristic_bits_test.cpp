#include "heuristics/heuristic_bits.h"

#include <gtest/gtest.h>

#include "core/short_notation.h"
#include "parallel/position_with_context.h"

TEST(SpecialHeuristicNames, NamedBitsAndEverythingElse)
{
    EXPECT_STREQ(GetSpecialHeuristicName(SH_SAVEQUEENROOK), "SH_SAVEQUEEN/ROOK");
    EXPECT_STREQ(GetSpecialHeuristicName(SH_AREKINGSNEAR), "SH_AREKINGSNEAR");
    EXPECT_STREQ(GetSpecialHeuristicName(SH_ZUGZWANG), "SH_ZUGZWANG");
    EXPECT_STREQ(GetSpecialHeuristicName(SH_REDUCTIONTOGLOBREGPOS), "SH_REDUCTIONTOGLOBREGPOS");
    for (const uint32_t nValue : {0x100u, 0x10000000u, 0x20000000u, 0u, 0x6u})
        EXPECT_STREQ(GetSpecialHeuristicName(nValue), "...") << nValue;
    int nNamed = 0;
    for (int i = 0; i < 32; ++i)
        nNamed += std::string(GetSpecialHeuristicName(1u << i)) != "...";
    EXPECT_EQ(nNamed, 29);
}

TEST(MainLineHeur, QuickerMateSearchesShowTheirAncestorsWord)
{
    TPositionWithContext line("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 9);
    TChessboard* a = MakeMove(line.current, "e2-e3", nullptr);
    TChessboard* b = MakeMove(a, "Ke8-d7", nullptr);
    ASSERT_NE(b, nullptr);
    line.root->Heur = 0x11;
    b->Heur = 0x22;
    EXPECT_EQ(GetMainLineHeur(*b), 0x22u);
    line.root->context->m_SearchData.m_nQuickerMateNesting = 1;  // b and the root share the context
    EXPECT_EQ(GetMainLineHeur(*b), 0x11u);                     // the chain ends at the root
    line.root->context->m_SearchData.m_nQuickerMateNesting = 0;
}
