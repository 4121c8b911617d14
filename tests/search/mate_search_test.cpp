// The one-thread mate search on its edge cases: keys of every special move kind, stalemate
// against mate, problems without a solution and with several keys; each expectation is
// also the brute-force oracle's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/mate_search.h"
#include "search/short_solvers.h"
#include "search_test_util.h"

namespace {

struct TCase {
    const char* fen;
    int moves;  // #n
    std::vector<std::string> keys;
};

class MateSearchKeys : public ::testing::TestWithParam<TCase> {};

TEST_P(MateSearchKeys, AllKeysAndNothingElse) {
    const TCase& c = GetParam();
    TPositionWithContext f(c.fen, TProblemRoot{c.moves, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(oracle::Keys(*f.root, c.moves), c.keys) << "oracle, " << c.fen;
    CMoveVector keys;
    const int8_t r = SolveRoot(*f.root, uint16_t(2 * c.moves - 1), &keys);
    EXPECT_EQ(r, c.keys.empty() ? 0 : 1) << c.fen;
    EXPECT_EQ(SortedTexts(keys), c.keys) << c.fen;
    EXPECT_EQ(f.root->context->m_SearchData.m_bRunStopped, 0);
    CMoveVector problemKeys;
    for (TMove m : f.Problem().CopySolutions()) problemKeys.AddMove(m);
    EXPECT_EQ(SortedTexts(problemKeys), c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, MateSearchKeys,
    ::testing::Values(
        // A mate in one.
        TCase{"k7/8/1K6/8/8/8/8/7R w - - 0 1", 1, {"h1h8"}},
        // Qc7 stalemates: only the check along the 8th rank mates.
        TCase{"k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", 1, {"c1c8"}},
        // Two keys.
        TCase{"k7/1R6/1K6/8/8/8/8/7R w - - 0 1", 1, {"h1a1", "h1h8"}},
        // Promotions: queen and rook; knight alone; queen and bishop.
        TCase{"k7/2P5/1K6/8/8/8/8/8 w - - 0 1", 1, {"c7c8q", "c7c8r"}},
        TCase{"8/6Pp/5K1k/7p/8/8/8/8 w - - 0 1", 1, {"g7g8n"}},
        TCase{"8/p1P5/k1K5/p7/8/8/8/8 w - - 0 1", 1, {"c7c8b", "c7c8q"}},
        // Castling mates along the d-file, as does the rook's own move.
        TCase{"2rkr3/2p1p3/8/8/8/8/8/R3K3 w Q - 0 1", 1, {"a1d1", "e1c1"}},
        // A problem without a solution.
        TCase{"k7/8/8/8/8/8/8/K7 w - - 0 1", 2, {}}));

// Black's double step d7-d5 is answered by the en passant capture that opens the rook's
// rank: the keys are the moves that keep the net, as the oracle finds them.
TEST(MateSearch, EnPassantInTheSolution) {
    const char* fen = "5B2/3pN3/8/R3P2k/5P2/5K2/8/4B3 w - - 0 1";
    TPositionWithContext f(fen, TProblemRoot{2, SOLVE_MODE_ALL_SOLUTIONS});
    const std::vector<std::string> expected = oracle::Keys(*f.root, 2);
    ASSERT_FALSE(expected.empty());
    CMoveVector keys;
    EXPECT_EQ(SolveRoot(*f.root, 3, &keys), 1);
    EXPECT_EQ(SortedTexts(keys), expected);
}

TEST(MateSearch, FirstKeyOnlyWhenAskedFor) {
    TPositionWithContext f("k7/1R6/1K6/8/8/8/8/7R w - - 0 1", TProblemRoot{1, SOLVE_MODE_FIRST_SOLUTION});
    CMoveVector keys;
    EXPECT_EQ(SolveRoot(*f.root, 1, &keys), 1);
    EXPECT_EQ(keys.size(), 1u);
}

TEST(MateSearch, StopIsNotNoSolution) {
    TPositionWithContext f("k7/8/8/8/8/8/8/K7 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    f.Problem().RequestStop();
    CMoveVector keys;
    EXPECT_EQ(SolveRoot(*f.root, 5, &keys), 0);
    EXPECT_EQ(f.root->context->m_SearchData.m_bRunStopped, 1);
}

TEST(MateSearch, ShortSolversAnswerWithinTheirPlies) {
    // A mate in one is also a mate within 3 and 5 plies; a bare king is never mated.
    TPositionWithContext two("k7/8/1K6/8/8/8/8/6R1 w - - 0 1", TProblemRoot{2, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_TRUE(IsMateInTwo(*two.root));
    EXPECT_TRUE(IsMateInThree(*two.root));
    TPositionWithContext bare("k7/8/8/8/8/8/8/K7 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_FALSE(IsMateInThree(*bare.root));
}

}  // namespace
