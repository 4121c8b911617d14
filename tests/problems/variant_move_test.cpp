#include <gtest/gtest.h>

#include "problems/variant_move.h"

TEST(VariantMove, EqualityComparesMoveAndWideComment) {
    TVariantMove a({12, 28, 0, 0}, "e2-e4");
    TVariantMove b({12, 28, 0x80, 9}, "other text");
    EXPECT_TRUE(a == b);
    b.m_wsComment = L"!";
    EXPECT_FALSE(a == b);
    a.m_wsComment = L"!";
    EXPECT_TRUE(a == b);
    TVariantMove c({12, 20, 0, 0}, "e2-e3");
    c.m_wsComment = L"!";
    EXPECT_FALSE(a == c);
}
