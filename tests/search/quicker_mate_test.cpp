// Quicker-mate probes: the limits they search, and what they leave as it was.
#include <gtest/gtest.h>

#include "search/quicker_mate.h"
#include "search_test_util.h"

namespace {

// Mate in two (3 plies) but not in one.
const char* const kMateInTwo = "k7/8/2K5/8/8/8/8/7R w - - 0 1";

TEST(QuickerMate, LimitsAndBookkeeping) {
    TPositionWithContext f(kMateInTwo, TProblemRoot{4, SOLVE_MODE_ALL_SOLUTIONS});
    TChessboard& b = *f.root;
    TSearchData& d = b.context->m_SearchData;
    ASSERT_TRUE(oracle::Keys(b, 1).empty());
    ASSERT_FALSE(oracle::Keys(b, 2).empty());
    f.Problem().m_nNodes = 1234;
    EXPECT_TRUE(LookForQuickerMate<3>(b));   // a mate in exactly Depth plies
    EXPECT_FALSE(LookForQuickerMate<1>(b));  // not within one ply
    EXPECT_EQ(f.Problem().m_nNodes.load(), 1234u);
    EXPECT_EQ(b.pliesLeft, 7);
    EXPECT_EQ(d.m_nQuickerMateNesting, 0);
    EXPECT_EQ(d.m_nAdditionalMoves, 0);
    EXPECT_EQ(d.m_nQuickerMateMovesSaved, 0);
    EXPECT_FALSE(LookForQuickerMateToDepth(b, 0));
    EXPECT_FALSE(LookForQuickerMateToDepth(b, 19));
    EXPECT_TRUE(LookForQuickerMateToDepth(b, 4));
    // Plies 0: no search.
    b.pliesLeft = 0;
    EXPECT_FALSE(LookForQuickerMate<7>(b));
}

TEST(QuickerMate, CheckOfTheSolvingModeStaysBelowThePlies) {
    // With 3 plies the default rule allows 2: the mate in two is not quicker.
    TPositionWithContext f(kMateInTwo, TProblemRoot{2, SOLVE_MODE_ALL_SOLUTIONS});
    TChessboard& b = *f.root;
    EXPECT_FALSE(FindQuickerMate(b));
    b.pliesLeft = 5;
    EXPECT_TRUE(FindQuickerMate(b));
    EXPECT_EQ(b.pliesLeft, 5);
    b.context->m_SearchData.m_bQuickerMateCheckDisabled = 1;
    EXPECT_FALSE(FindQuickerMate(b));
    EXPECT_EQ(b.context->m_SearchData.m_nQuickerMateNesting, 0);
}

}  // namespace
