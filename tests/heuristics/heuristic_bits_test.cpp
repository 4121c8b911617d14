#include "heuristics/heuristic_bits.h"

#include <gtest/gtest.h>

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
