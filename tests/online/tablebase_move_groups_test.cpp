#include "online/tablebase_move_groups.h"

#include <gtest/gtest.h>

#include "core/board_builder.h"

TEST(TablebaseMoveGroups, GroupedByValue) {
    TChessboard b;
    ASSERT_TRUE(b.SetFromFEN("8/8/8/8/8/2k5/1p6/1K1Q4 w - - 0 1", nullptr, nullptr));
    b.pliesLeft = 1;  // White to move
    TTablebaseMoveGroups groups;
    EXPECT_FALSE(GroupTablebaseMovesByValue(nullptr, groups, b));
    TTablebaseAnswer none;
    none.m_shMoveCount = -1;
    EXPECT_FALSE(GroupTablebaseMovesByValue(&none, groups, b));
    EXPECT_TRUE(groups.empty());

    TTablebaseAnswer a;
    auto add = [&](const char* from, const char* to, int8_t r, int16_t d, uint8_t dtz) {
        TTablebaseMove m;
        m.m_move = TMove{Sq(from), Sq(to), 0, 0};
        m.m_chCategory = r;
        m.m_shDtm = d;
        m.m_chDtz = dtz;
        a.m_vMoves.push_back(m);
    };
    add("d1", "d2", TABLEBASE_LOSS, -4, 3);                  // White: 4 made odd -> 5
    add("d1", "c2", TABLEBASE_LOSS, 3, 1);                   // -3
    add("b1", "b2", TABLEBASE_DRAW, TABLEBASE_DTM_NONE, 0);  // takes the pawn: 0
    add("d1", "d3", TABLEBASE_WIN, 0, 9);                    // no distance, a win: -32767
    add("d1", "e1", TABLEBASE_CATEGORY_NONE, TABLEBASE_DTM_NONE, 255);
    add("b1", "a1", TABLEBASE_LOSS, TABLEBASE_DTM_NONE, 7);  // 32767
    a.m_shMoveCount = int16_t(a.m_vMoves.size());
    ASSERT_TRUE(GroupTablebaseMovesByValue(&a, groups, b));
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[5][0].text, "Qd1-d2");
    EXPECT_EQ(groups[5][0].chDtz, 3);
    EXPECT_EQ(groups[-3][0].text, "Qd1-c2");
    EXPECT_EQ(groups[0][0].text, "Kb1:b2");
    EXPECT_EQ(groups[-32767][0].text, "Qd1-d3");
    EXPECT_EQ(groups[-32768][0].text, "Qd1-e1");
    EXPECT_EQ(groups[32767][0].text, "Kb1-a1");

    // Black to move: the distance as given.
    b.pliesLeft = 2;
    TTablebaseMoveGroups black;
    ASSERT_TRUE(GroupTablebaseMovesByValue(&a, black, b));
    EXPECT_EQ(black.count(-4), 1u);
    EXPECT_EQ(black.count(3), 1u);
    EXPECT_EQ(black.count(32767), 1u);  // the win without a distance
}
