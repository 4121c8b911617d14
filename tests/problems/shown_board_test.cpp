// The shown position, the recorded moves of the user's board and move sequences played on it.
#include "problems/shown_board.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/short_notation.h"
#include "parallel/position_with_context.h"
#include "problems/chess_problem.h"

namespace {

TEST(ShownBoard, NoneAtStartAndTheShownLineCountsUpToTheTop) {
    EXPECT_EQ(ShownBoard.load(), nullptr);
    EXPECT_EQ(CountPositionsInShownLine(), 0u);
    TPositionWithContext line("4k3/8/8/8/8/8/3R1R2/4K3 w - - 0 1", 9);
    TChessboard* single = MakeMove(line.current, "Rf2-e2", nullptr);
    ASSERT_NE(single, nullptr);
    ShownBoard = single;
    EXPECT_EQ(CountPositionsInShownLine(), 2u);
    ShownBoard = nullptr;
}

// Records of problem 3 before a move, the move made, the records left.
TEST(ShownBoard, MadeMoveTakesTheMatchingLastRecordElseClearsTheList) {
    const TMove a{12, 28, 0, 0};
    const TMove b{52, 36, 0, 0};
    struct TCase {
        std::vector<TMove> before;
        TMove made;
        std::vector<TMove> after;
    } cases[] = {
        {{a, b}, b, {a}},  // the move taken back is played again
        {{a, b}, a, {}},   // another move: the list no longer fits the line
        {{}, a, {}},
    };
    for (const TCase& c : cases) {
        MoveRecordMap.clear();
        for (const TMove& m : c.before) MoveRecordMap[3].m_vRecords.push_back(TMoveRecord{m, "m"});
        RemoveLastMoveRecordIfMatches(c.made.AsUint32(), 3);
        std::vector<TMove> left;
        for (const TMoveRecord& r : MoveRecordMap[3].m_vRecords) left.push_back(r.move);
        EXPECT_EQ(left, c.after);
    }

    // -1 stands for the problem of the shown position; other problems keep their records.
    TChessProblem problem;
    problem.m_nId = 3;
    TPositionWithContext line("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 9);
    line.root->problem = &problem;
    MoveRecordMap.clear();
    MoveRecordMap[3].m_vRecords.push_back(TMoveRecord{a, "m"});
    MoveRecordMap[4].m_vRecords.push_back(TMoveRecord{b, "m"});
    RemoveLastMoveRecordIfMatches(a.AsUint32(), -1);  // nothing shown: nothing changes
    EXPECT_EQ(MoveRecordMap[3].m_vRecords.size(), 1u);
    ShownBoard = line.root;
    RemoveLastMoveRecordIfMatches(a.AsUint32(), -1);
    ShownBoard = nullptr;
    EXPECT_TRUE(MoveRecordMap[3].m_vRecords.empty());
    EXPECT_EQ(MoveRecordMap[4].m_vRecords.size(), 1u);
    MoveRecordMap.clear();
}

TEST(ShownBoard, PlayMoveSequenceIsAllOrNothing) {
    TPositionWithContext line("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 201);
    TChessboard* last = PlayMoveSequence(line.current, "1. e4 e5 2. Nf3");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetFEN(true), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
    EXPECT_EQ(last->pliesLeft, 198);
    EXPECT_EQ(PlayMoveSequence(line.current, "1.e4\te5  2.   Nf3 Nc6 3. Bb5")->GetFEN(true),
              "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R");

    // A failing sequence leaves the slots and the recorded moves as they were.
    TChessboard* slot200 = GetNextPlySlot(*line.current);
    std::string before = slot200->GetFEN(true);
    MoveRecordMap[7].m_vRecords.push_back(TMoveRecord{TMove{1, 2, 0, 0}, "x"});
    const auto records = MoveRecordMap;
    EXPECT_EQ(PlayMoveSequence(line.current, "1. d4 d5 2. Nf9"), nullptr);
    EXPECT_EQ(slot200->GetFEN(true), before);
    EXPECT_EQ(MoveRecordMap.size(), records.size());
    EXPECT_EQ(MoveRecordMap[7].m_vRecords.size(), 1u);
    EXPECT_EQ(PlayMoveSequence(line.current, "1. e4 e5 2. Nf3 Nc6 3. a123456789012345"), nullptr);
    EXPECT_EQ(PlayMoveSequence(line.current, ""), nullptr);
    MoveRecordMap.clear();
}

}  // namespace
