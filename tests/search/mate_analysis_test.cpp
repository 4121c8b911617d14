// Mate grades, threats and the safe queen promotion test.
#include <gtest/gtest.h>

#include <string>

#include "search/mate_analysis.h"
#include "parallel/position_with_context.h"

namespace {

std::vector<std::string> ThreatTexts(const TThreatMap& map, uint16_t length) {
    std::vector<std::string> v;
    auto it = map.find(length);
    if (it != map.end())
        for (const TThreatMove& t : it->second) v.push_back(t.text);
    return v;
}

}  // namespace

TEST(MateAnalysis, GradesOfBlackMates)
{
    struct Case { const char* fen; uint8_t grade; };
    const Case cases[] = {
        // Queen next to the king, every field square covered once, every piece used.
        {"7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", MATE_GRADE_IDEAL},
        // The same with an idle knight.
        {"7k/6Q1/5K2/8/8/8/8/N7 b - - 0 1", MATE_GRADE_MODEL},
        // g8 covered twice.
        {"7k/6Q1/4BK2/8/8/8/8/8 b - - 0 1", MATE_GRADE_PLAIN},
        // The idle rook pins a bishop that could otherwise take the queen.
        {"R4b1k/6Q1/5K2/8/8/8/8/8 b - - 0 1", MATE_GRADE_IDEAL},
        // The pinned knight could not take the queen anyway.
        {"R4n1k/6Q1/5K2/8/8/8/8/8 b - - 0 1", MATE_GRADE_MODEL},
        // Stalemate and a plain check are no mate.
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", MATE_GRADE_NONE},
        {"7k/8/5K2/8/8/8/8/7R b - - 0 1", MATE_GRADE_NONE},
    };
    for (const Case& c : cases) {
        TPositionWithContext f(c.fen, TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 2});
        const TChessboard before = *f.root;
        EXPECT_EQ(IsCheckmate(*f.root, true), c.grade) << c.fen;
        EXPECT_EQ(IsCheckmate(*f.root, false), c.grade ? MATE_GRADE_PLAIN : MATE_GRADE_NONE) << c.fen;
        EXPECT_EQ(std::memcmp(&before, f.root, sizeof before), 0) << c.fen;
    }
}

TEST(MateAnalysis, WhiteMatedOrNot)
{
    TPositionWithContext mated("8/8/8/8/8/2k5/1q6/K7 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 3});
    EXPECT_EQ(IsCheckmate(*mated.root, true), MATE_GRADE_PLAIN);
    TPositionWithContext escapes("8/8/8/8/8/2k5/1q5R/K7 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 3});
    EXPECT_EQ(IsCheckmate(*escapes.root, true), MATE_GRADE_NONE);
    TPositionWithContext quiet("8/8/8/8/8/2k5/8/K7 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 3});
    EXPECT_EQ(IsCheckmate(*quiet.root, true), MATE_GRADE_NONE);
}

TEST(MateAnalysis, PinnedSquareOfASlider)
{
    TPositionWithContext f("R4b1k/6Q1/5K2/8/8/8/8/8 b - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 2});
    EXPECT_EQ(GetSquarePinnedBySlider(*f.root, MakeSquare(0, 7)), MakeSquare(5, 7));
    // The queen on g7 touches the king: nothing between.
    EXPECT_EQ(GetSquarePinnedBySlider(*f.root, MakeSquare(6, 6)), 0);
    // A rook along the line of a black rook does not pin it.
    TPositionWithContext g("R4r1k/8/5K2/8/8/8/8/8 b - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 2});
    EXPECT_EQ(GetSquarePinnedBySlider(*g.root, MakeSquare(0, 7)), 0);
}

TEST(MateAnalysis, ThreatsShortestOnly)
{
    // If Black could pass, Ra1-a8 mates at once.
    TPositionWithContext one("7k/8/6K1/8/8/8/8/R7 b - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 6});
    TThreatMap map;
    EXPECT_EQ(AnalyseThreat(*one.root, 7, map), 1u);
    EXPECT_EQ(ThreatTexts(map, 1), std::vector<std::string>{"Ra1-a8"});
    EXPECT_EQ(map.size(), 1u);

    // No mate in one, mates in two (Kf6-f7 among them).
    TPositionWithContext two("7k/8/5K2/8/8/8/8/R7 b - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 6});
    TThreatMap map2;
    const uint32_t n = AnalyseThreat(*two.root, 7, map2);
    EXPECT_GE(n, 1u);
    ASSERT_EQ(map2.size(), 1u);
    EXPECT_EQ(map2.begin()->first, 3);
    EXPECT_EQ(map2[3].size(), n);
    const auto texts = ThreatTexts(map2, 3);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Kf6-f7"), texts.end());

    // Two plies left: only mates in one are looked for.
    TPositionWithContext shortOne("7k/8/5K2/8/8/8/8/R7 b - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 2});
    TThreatMap map3;
    EXPECT_EQ(AnalyseThreat(*shortOne.root, 7, map3), 0u);
    EXPECT_TRUE(map3.empty());

    // Black in check: nothing, the map untouched.
    TPositionWithContext check("7k/8/5K2/8/8/8/8/7R b - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 6});
    TThreatMap map4;
    map4[5].push_back({TMove{1, 2, 0, 0}, "x"});
    EXPECT_EQ(AnalyseThreat(*check.root, 7, map4), 0u);
    EXPECT_EQ(map4.size(), 1u);
    EXPECT_EQ(map4[5].size(), 1u);
}

TEST(MateAnalysis, ThreatOfAKeyMove)
{
    // Kf6-g6 threatens Ra1-a8 mate.
    TPositionWithContext f("7k/8/5K2/8/8/8/8/R7 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 5});
    TThreatMap map;
    EXPECT_EQ(AnalyseMoveThreat(*f.root, TMove{MakeSquare(5, 5), MakeSquare(6, 5), 0, 0}, map), 1u);
    EXPECT_EQ(ThreatTexts(map, 1), std::vector<std::string>{"Ra1-a8"});
    // A mating move has no threat.
    TPositionWithContext g("7k/8/6K1/8/8/8/8/R7 w - - 0 1", TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 5});
    TThreatMap map2;
    EXPECT_EQ(AnalyseMoveThreat(*g.root, TMove{0, 56, 0, 0}, map2), 0u);
    // One ply left: no threat.
    g.root->pliesLeft = 1;
    EXPECT_EQ(AnalyseMoveThreat(*g.root, TMove{MakeSquare(6, 5), MakeSquare(5, 5), 0, 0}, map2), 0u);
    EXPECT_TRUE(map2.empty());
}

TEST(MateAnalysis, SafeQueenPromotion)
{
    struct Case { const char* fen; bool expected; };
    const Case cases[] = {
        // c8=Q: the black king on a1 is far, nothing takes the queen.
        {"8/2P5/8/8/8/8/8/k1K5 w - - 0 1", true},
        // f8=Q+ next to the king on e7 and undefended: the king takes.
        {"8/4kP2/8/8/8/8/8/K7 w - - 0 1", false},
        // The same with the queen defended by the king on g7.
        {"8/4kPK1/8/8/8/8/8/8 w - - 0 1", true},
        // A black rook takes on c8.
        {"r7/2P5/8/8/8/8/8/k1K5 w - - 0 1", false},
        // Mate in one decides at once.
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", true},
    };
    for (const Case& c : cases) {
        TPositionWithContext f(c.fen, TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION, 5});
        ASSERT_EQ(f.root->blackKingChecker, NO_SQUARE) << c.fen;
        EXPECT_EQ(HasMateInOneOrSafeQueenPromotion(*f.root), c.expected) << c.fen;
    }
}
