#include "registers/global/position_type.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

namespace {

TEST(PositionType, LetterCodesFollowTheAlphabet)
{
    const char* sLetters = "QRBNPqrbnpXx";
    for (std::uint32_t k = 0; k < 12; ++k) {
        EXPECT_EQ(GetMaterialLetterCode(sLetters[k]), k + 1) << sLetters[k];
    }
    EXPECT_EQ(GetMaterialLetterCode('K'), 0u);
    EXPECT_EQ(GetMaterialLetterCode('+'), 0u);
}

TEST(PositionType, CodesAndNamesOfMaterial)
{
    struct TCase {
        std::array<std::uint8_t, 10> aCounts;  // Q R B N P q r b n p
        const char* sName;
        std::uint64_t nCode;
    };
    const TCase aCases[] = {
        {{2, 0, 0, 0, 0, 0, 1, 0, 0, 0}, "QQr", 558},  // ((1*16+1)*16+7)*2
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Q", 2},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, "P", 10},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "", 0},
        {{1, 1, 0, 0, 0, 0, 0, 0, 0, 1}, "QRp", ((1 * 16 + 2) * 16 + 10) * 2},
        {{0, 0, 0, 2, 0, 0, 0, 0, 0, 0}, "NN", (4 * 16 + 4) * 2},
        {{1, 0, 0, 0, 0, 0, 0, 0, 1, 0}, "Qn", (1 * 16 + 9) * 2},
        {{0, 1, 0, 0, 2, 0, 0, 1, 0, 1}, "RPPbp", ((((2 * 16 + 5) * 16 + 5) * 16 + 8) * 16 + 10) * 2},
    };
    for (const TCase& c : aCases) {
        TMaterialCounts counts{};
        std::copy(c.aCounts.begin(), c.aCounts.end(), counts.m_aCounts);
        EXPECT_EQ(GetPositionTypeNameFromCounts(counts), c.sName);
        EXPECT_EQ(GetPositionTypeCodeFromCounts(counts), c.nCode) << c.sName;
        EXPECT_EQ(GetTypeCodeFromName(c.sName), c.nCode) << c.sName;
        if (c.nCode != 0) {
            EXPECT_EQ(GetTypeNameFromCode(c.nCode), c.sName);
        }
    }
}

TEST(PositionType, SixMenBesidesTheKingsHaveNoPlainType)
{
    TMaterialCounts counts{};
    counts.m_aCounts[0] = 1;
    counts.m_aCounts[4] = 3;
    counts.m_aCounts[9] = 2;
    EXPECT_EQ(GetPositionTypeCodeFromCounts(counts), 0u);
    counts.m_aCounts[9] = 1;
    EXPECT_NE(GetPositionTypeCodeFromCounts(counts), 0u);
}

TEST(PositionType, NamesFromCodesStopAtSevenLetters)
{
    EXPECT_EQ(GetTypeNameFromCode(GetTypeCodeFromName("QRBNPXx")), "QRBNPXx");
    // A custom key (low bit set) spells its groups without reading past the alphabet.
    EXPECT_EQ(GetTypeNameFromCode((0xFEDCBA9876543210ull << 1) | 1).size(), 7u);
    EXPECT_EQ(GetTypeNameFromCode(0x1Full << 1), "Q?");
}

TEST(PositionType, FileBaseNames)
{
    const std::pair<const char*, const char*> aCases[] = {
        {"QRqb", "QRq_b_"},
        {"Qn", "Qn_"},
        {"QN", "QN"},
        {"q", "q_"},
        {"QQr", "QQr_"},
        {"Rpp", "Rp_p_"},
        {"", ""},
        {"Qkp(e7)+Ka1+Pe4f5", "Qk_p_(e7)+Ka1+Pe4f5"},
        {"Qkpp(e7)+Ka1+pe5+ba8", "Qk_p_p_(e7)+Ka1+p_e5+b_a8"},
    };
    for (const auto& [sName, sBase] : aCases) {
        EXPECT_EQ(GetPrecalcFileBaseName(sName), sBase) << sName;
    }
}

TEST(PositionType, NextCombinationWalksSubsetsInOrder)
{
    std::array<unsigned char, 2> a{0, 1};
    std::vector<std::array<unsigned char, 2>> seen{a};
    while (NextCombination(4, 2, a.data())) {
        seen.push_back(a);
    }
    const std::vector<std::array<unsigned char, 2>> expected{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(a, (std::array<unsigned char, 2>{0, 0}));
}

TEST(PositionType, NextCombinationVisitsEverySubsetOnce)
{
    struct TCase {
        std::uint32_t n, k;
        std::size_t nCount;
    };
    for (const TCase c : {TCase{10, 1, 10}, TCase{10, 3, 120}, TCase{12, 5, 792}, TCase{6, 6, 1}}) {
        std::vector<int> a(c.k);
        for (std::uint32_t i = 0; i < c.k; ++i) {
            a[i] = static_cast<int>(i);
        }
        std::set<std::vector<int>> seen;
        std::vector<int> previous;
        do {
            for (std::uint32_t i = 0; i + 1 < c.k; ++i) {
                ASSERT_LT(a[i], a[i + 1]);
            }
            ASSERT_GE(a.front(), 0);
            ASSERT_LT(a.back(), static_cast<int>(c.n));
            ASSERT_TRUE(previous.empty() || previous < a);
            previous = a;
            seen.insert(a);
        } while (NextCombination(c.n, c.k, a.data()));
        EXPECT_EQ(seen.size(), c.nCount) << c.n << " " << c.k;
    }
}

}  // namespace
