// Quick mate verdicts of the endgame tables and the plain mate-in-two test.
#include <gtest/gtest.h>

#include <random>

#include "core/legal_move_oracle.h"
#include "search/material_verdicts.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "core/random_mate_positions.h"
#include "parallel/position_with_context.h"
#include "parallel/search_context.h"

namespace {

TEST(MaterialVerdict, TableOfMaterials) {
    struct TCase {
        const char* what;
        std::initializer_list<uint8_t> men;
        int expected;  // 0, 255, or -1: the mate-in-one answer, -3: the mate-in-two answer
    };
    const TCase cases[] = {
        {"king and knight", {WHITE_KNIGHT}, 0},
        {"king and bishop", {WHITE_BISHOP}, 0},
        {"king and pawn", {WHITE_PAWN}, 255},
        {"king and rook", {WHITE_ROOK}, 255},
        {"two knights", {WHITE_KNIGHT, WHITE_KNIGHT}, -1},
        {"bishop against rook", {WHITE_BISHOP, BLACK_ROOK}, -1},
        {"knight against bishop", {WHITE_KNIGHT, BLACK_BISHOP}, -1},
        {"bishop against queen", {WHITE_BISHOP, BLACK_QUEEN}, 0},
        {"knight against pawn", {WHITE_KNIGHT, BLACK_PAWN}, 255},
        {"queen against rook", {WHITE_QUEEN, BLACK_ROOK}, 255},
        {"two knights against a queen", {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_QUEEN}, -1},
        {"two knights against a rook", {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_ROOK}, -3},
        {"two knights against a pawn", {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_PAWN}, 255},
        {"bishop against rook and pawn", {WHITE_BISHOP, BLACK_ROOK, BLACK_PAWN}, -3},
        {"knight against rook and pawn", {WHITE_KNIGHT, BLACK_ROOK, BLACK_PAWN}, 255},
        {"bishop against two pawns", {WHITE_BISHOP, BLACK_PAWN, BLACK_PAWN}, 255},
        {"two knights against two queens", {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_QUEEN, BLACK_QUEEN}, -1},
        {"two knights against queen and knight", {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_QUEEN, BLACK_KNIGHT}, 255},
    };
    TPositionWithContext bOwner;
    TChessboard& b = *bOwner;
    std::mt19937 rng(5);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (int n = 0; n < 150;) {
            if (!DrawMaterialPosition(b, rng, c.men, true, 3)) continue;
            ++n;
            uint8_t expected = c.expected == -1 ? uint8_t(OracleMates(b, 1))
                               : c.expected == -3 ? uint8_t(OracleMates(b, 2))
                                                  : uint8_t(c.expected);
            ASSERT_EQ(GetMaterialMateVerdict(b), expected) << b.GetFEN(false);
        }
    }
}

TEST(MaterialVerdict, MinorPieceAgainstTwoPiecesNeedsTheKingOnTheEdge) {
    TPositionWithContext bOwner;
    TChessboard& b = *bOwner;
    std::mt19937 rng(8);
    for (int n = 0; n < 300;) {
        if (!DrawMaterialPosition(b, rng, {WHITE_BISHOP, BLACK_KNIGHT, BLACK_KNIGHT}, true, 3)) continue;
        ++n;
        bool edge = b.blackKingFile == 0 || b.blackKingFile == 7 || b.blackKingRank == 0 || b.blackKingRank == 7;
        EXPECT_EQ(GetMaterialMateVerdict(b), edge ? uint8_t(OracleMates(b, 1)) : 0) << b.GetFEN(false);
    }
}

TEST(MaterialVerdict, MateInTwoRunsOnACopyWithThreePlies) {
    // Bishop against rook and pawn with seven plies left: the position itself is unchanged.
    TPositionWithContext line("k7/p7/2K5/8/8/8/8/r4B2 w", 7);
    TChessboard before = *line.root;
    uint8_t verdict = GetMaterialMateVerdict(*line.root);
    EXPECT_EQ(0, std::memcmp(&before, line.root, sizeof before));
    line.root->pliesLeft = 3;
    EXPECT_EQ(verdict, uint8_t(OracleMates(*line.root, 2)));
}

TEST(PlainMateInTwo, EqualsBruteForce) {
    TPositionWithContext bOwner;
    TChessboard& b = *bOwner;
    std::mt19937 rng(13);
    int mates = 0;
    for (int n = 0; n < 400;) {
        static const uint8_t kWhite[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_KNIGHT, WHITE_BISHOP, WHITE_PAWN};
        static const uint8_t kBlack[] = {BLACK_PAWN, BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK};
        uint8_t w1 = kWhite[rng() % 5], w2 = kWhite[rng() % 5], b1 = kBlack[rng() % 4];
        if (!DrawMaterialPosition(b, rng, {w1, w2, b1}, true, 3)) continue;
        ++n;
        bool oracle = OracleMates(b, 2);
        mates += oracle;
        ASSERT_EQ(WhiteHasPlainMateInTwo(b), oracle) << b.GetFEN(false);
    }
    EXPECT_GT(mates, 20);
}

TEST(PlainMateInTwo, StalemateIsNoMateButMateIs) {
    TPositionWithContext mate("7k/8/5KQ1/8/8/8/8/8 w", 3);
    EXPECT_TRUE(WhiteHasPlainMateInTwo(*mate.root));
    // King and rook pawn: the only moves lead nowhere within two.
    TPositionWithContext none("7k/8/8/8/8/8/P7/K7 w", 3);
    EXPECT_FALSE(WhiteHasPlainMateInTwo(*none.root));
}

}  // namespace
