// Material strings stepped through by the tools over all position types.
#include "registers/global/material_combinations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Enumerate(std::size_t nLength, bool bPawns)
{
    std::vector<std::string> all;
    std::string s(nLength, 'Q');
    do {
        all.push_back(s);
    } while (NextMaterialCombination(nLength, s, bPawns));
    return all;
}

TEST(MaterialCombinations, OrderCountsAndTheFirstLetterStaysWhite)
{
    EXPECT_EQ(Enumerate(1, false), (std::vector<std::string>{"Q", "R", "B", "N"}));
    EXPECT_EQ(Enumerate(1, true), (std::vector<std::string>{"Q", "R", "B", "N", "P"}));
    const std::vector<std::string> two = Enumerate(2, false);
    ASSERT_EQ(two.size(), 8u + 7 + 6 + 5);
    EXPECT_EQ(two[1], "QR");
    EXPECT_EQ(two[8], "RR");
    EXPECT_EQ(two.back(), "Nn");
    const std::vector<std::string> three = Enumerate(3, true);
    EXPECT_EQ(std::set<std::string>(three.begin(), three.end()).size(), three.size());
    for (const std::string& s : three) {
        EXPECT_TRUE(s[0] >= 'A' && s[0] <= 'Z') << s;
        EXPECT_LE(std::string("QRBNPqrbnp").find(s[1]), std::string("QRBNPqrbnp").find(s[2])) << s;
    }
    EXPECT_EQ(three.back(), "Ppp");
}

TEST(MaterialCombinations, MaterialsWithoutData)
{
    for (const char* s : {"B", "N", "NN", "Nq", "Bp", "NNr", "Bqp", "Brp", "Bnq", "Nrr", "Bbp"}) {
        EXPECT_TRUE(IsMaterialWithoutPrecalculatedData(s)) << s;
    }
    for (const char* s : {"Q", "R", "BN", "BB", "Np", "NNn", "NNp", "BNq", "BpQ", "Rq"}) {
        EXPECT_FALSE(IsMaterialWithoutPrecalculatedData(s)) << s;
    }
}

}  // namespace
