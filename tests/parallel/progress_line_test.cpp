// The console pass line and the square-byte test of the board painting.
#include <gtest/gtest.h>

#include <string>

#include "core/chessboard.h"
#include "core/make_move.h"
#include "parallel/progress.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"

TEST(ProgressLine, RootHasNoMovesAndNoHeuristicsText) {
    TChessProblem problem;
    TChessboard* root = problem.m_pRootBoard;
    char buffer[2048];
    FormatProgressLine(*root, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Pass 1, 0.0% 0             \r");
    root->Heur = 0x24;
    FormatProgressLine(*root, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Pass 1SH:24h, 0.0% 0             \r");
    EXPECT_EQ(CollectMainVariant(*root), 0x24u);
    EXPECT_TRUE(MainVariant.empty());
}

TEST(ProgressLine, LineFromTheRoot) {
    TChessProblem problem;
    TChessboard* root = problem.m_pRootBoard;
    bool c = false, e = false;
    TSearchContext* ctx = root->context;
    root->SetFromFEN("k7/8/1K6/8/8/8/8/7R w - - 0 1", &c, &e);
    root->context = ctx;
    root->problem = &problem;
    root->pliesLeft = root->rootPlies = 3;
    TChessboard* a = CopyToNextPlySlot(*root);
    TMove m1{7, 15, 0, 0};  // Rh1-h2
    ASSERT_EQ(MakeWhiteMove(*a, m1), MOVE_MADE);
    TChessboard* b = CopyToNextPlySlot(*a);
    TMove m2{56, 57, 0, 0};  // Ka8-b8
    ASSERT_EQ(MakeBlackMove(*b, m2), MOVE_MADE);
    TChessboard* q = CopyToNextPlySlot(*b);
    TMove m3{15, 63, 0, 0};
    ASSERT_EQ(MakeWhiteMove(*q, m3), MOVE_MADE);
    char buffer[2048];
    FormatProgressLine(*q, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Pass 1, 3. Rh1-h2, Ka8-b8, 0.0% 0             \r");
    EXPECT_EQ(CollectMainVariant(*q), 0u);
    ASSERT_EQ(MainVariant.size(), 2u);
    EXPECT_EQ(MainVariant[1].m_sText, "Ka8-b8");
    EXPECT_EQ(MainVariant[1].m_nDepth, 2);
    PrintProgressLine(nullptr, ctx);  // the end notice prints nothing
}

TEST(ProgressLine, SquareContent) {
    EXPECT_TRUE(IsValidSquareContent(0));
    EXPECT_TRUE(IsValidSquareContent(0xA2));
    EXPECT_TRUE(IsValidSquareContent(WHITE_QUEEN));
    EXPECT_FALSE(IsValidSquareContent(0xC1));
    EXPECT_FALSE(IsValidSquareContent(0x62));
}
