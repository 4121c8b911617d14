#include "registers/global/combination_index.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Plain lexicographic enumeration of the K-subsets of {0 .. n-1} by nested recursion,
// independent of the class under test.
void EnumerateSubsets(std::uint32_t n, std::uint32_t k, std::uint32_t nFirst, std::vector<unsigned char>& current,
                      std::vector<std::vector<unsigned char>>& out)
{
    if (current.size() == k) {
        out.push_back(current);
        return;
    }
    for (std::uint32_t s = nFirst; s + (k - current.size()) <= n; ++s) {
        current.push_back(static_cast<unsigned char>(s));
        EnumerateSubsets(n, k, s + 1, current, out);
        current.pop_back();
    }
}

// index = C(N, K) - 1 - sum C(N - 1 - s_i, K - i): the lexicographic rank in closed form.
std::uint64_t ClosedFormIndex(std::uint32_t n, std::uint32_t k, const unsigned char* pRelative)
{
    std::uint64_t nSum = 0;
    for (std::uint32_t i = 0; i < k; ++i) {
        nSum += CountCombinations(n - 1 - pRelative[i], k - i);
    }
    return CountCombinations(n, k) - 1 - nSum;
}

struct TInstanceCase {
    std::uint32_t nK;
    bool bPawns;
    std::uint64_t nCount;
};

class CombinationIndexInstance : public ::testing::TestWithParam<TInstanceCase> {};

// Every index maps to the enumeration's set of the same rank and back to itself.
TEST_P(CombinationIndexInstance, IsTheLexicographicBijection)
{
    const TInstanceCase c = GetParam();
    const std::uint32_t n = c.bPawns ? 48 : 64;
    const unsigned char nOffset = c.bPawns ? 8 : 0;
    const auto pMapping = CreateCombinationIndex(c.nK, c.bPawns);
    ASSERT_NE(pMapping, nullptr);
    ASSERT_EQ(pMapping->GetCombinationCount(), c.nCount);

    // The full enumeration is kept only for the smaller instances; the larger ones are
    // checked against the closed form and the strict lexicographic successor relation.
    std::vector<std::vector<unsigned char>> expected;
    if (c.nCount <= 700'000) {
        std::vector<unsigned char> current;
        EnumerateSubsets(n, c.nK, 0, current, expected);
        ASSERT_EQ(expected.size(), c.nCount);
    }
    std::array<unsigned char, 5> aBoard{};
    const unsigned char* pPrevious = nullptr;
    for (std::uint64_t i = 0; i < c.nCount; ++i) {
        const unsigned char* pSquares = pMapping->IndexToSquares(i);
        if (!expected.empty()) {
            for (std::uint32_t j = 0; j < c.nK; ++j) {
                ASSERT_EQ(pSquares[j], expected[i][j]) << "index " << i << " position " << j;
            }
        } else {
            ASSERT_EQ(ClosedFormIndex(n, c.nK, pSquares), i);
            if (pPrevious != nullptr) {
                bool bLess = false;
                for (std::uint32_t j = 0; j < c.nK && !bLess; ++j) {
                    ASSERT_LE(pPrevious[j], pSquares[j]) << "index " << i;
                    bLess = pPrevious[j] < pSquares[j];
                }
                ASSERT_TRUE(bLess) << "index " << i;
            }
            pPrevious = pSquares;
        }
        for (std::uint32_t j = 0; j < c.nK; ++j) {
            aBoard[j] = static_cast<unsigned char>(pSquares[j] + nOffset);
        }
        ASSERT_EQ(pMapping->SquaresToIndex(aBoard.data()), i) << "index " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AllInstances, CombinationIndexInstance,
                         ::testing::Values(TInstanceCase{2, false, 2016}, TInstanceCase{3, false, 41664},
                                           TInstanceCase{4, false, 635376}, TInstanceCase{5, false, 7624512},
                                           TInstanceCase{2, true, 1128}, TInstanceCase{3, true, 17296},
                                           TInstanceCase{4, true, 194580}, TInstanceCase{5, true, 1712304}));

TEST(CombinationIndex, NamedSetsHaveTheirNumbers)
{
    struct TCase {
        std::uint32_t nK;
        bool bPawns;
        std::array<unsigned char, 5> aSquares;
        std::uint64_t nIndex;
    };
    const TCase aCases[] = {
        {2, false, {0, 1}, 0},              // a1 b1
        {2, false, {0, 2}, 1},              // a1 c1
        {2, false, {0, 63}, 62},            // a1 h8
        {2, false, {1, 2}, 63},             // b1 c1
        {2, false, {62, 63}, 2015},         // g8 h8
        {3, false, {0, 1, 2}, 0},
        {3, false, {61, 62, 63}, 41663},
        {2, true, {8, 9}, 0},               // a2 b2
        {2, true, {54, 55}, 1127},          // g7 h7
        {3, true, {8, 9, 10}, 0},
        {3, true, {53, 54, 55}, 17295},
        {5, false, {59, 60, 61, 62, 63}, 7624511},
        {5, true, {51, 52, 53, 54, 55}, 1712303},
    };
    for (const TCase& c : aCases) {
        const auto pMapping = CreateCombinationIndex(c.nK, c.bPawns);
        EXPECT_EQ(pMapping->SquaresToIndex(c.aSquares.data()), c.nIndex) << "K " << c.nK << " pawns " << c.bPawns;
        const unsigned char* pBack = pMapping->IndexToSquares(c.nIndex);
        for (std::uint32_t j = 0; j < c.nK; ++j) {
            EXPECT_EQ(pBack[j] + (c.bPawns ? 8 : 0), c.aSquares[j]);
        }
    }
}

TEST(CombinationIndex, OnlyGroupsOfTwoToFiveExist)
{
    EXPECT_EQ(CreateCombinationIndex(1, false), nullptr);
    EXPECT_EQ(CreateCombinationIndex(6, true), nullptr);
}

}  // namespace
