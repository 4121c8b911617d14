#include <gtest/gtest.h>

#include <string>

#include "core/chess_exception.h"
#include "core/move_checks.h"
#include "core/short_notation.h"
#include "parallel/position_with_context.h"
#include "problems/settings.h"

namespace {

// "" and the move for an accepted text, else the message thrown.
std::string Check(TChessboard& b, const char* text, TMove* out = nullptr) {
    try {
        TMove m = b.ParseMoveText(text);
        if (out) *out = m;
        return "";
    } catch (const ChessException& e) {
        return e.GetText();
    }
}

}  // namespace

TEST(MoveChecks, ParseMoveTextMessages) {
    TPositionWithContext line("r3k2r/8/8/3p4/8/8/4P3/R3KBNR w KQkq - 0 1", 9);
    TChessboard& b = *line.current;
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "Empty string"},
        {"  ", "Empty string"},
        {"Nxf3", "Short notation not supported."},
        {"exd5", "Short notation not supported."},
        {"e4", "Short notation not supported."},
        {":e2-e4", "Improper move description"},
        {"xe2-e4", "Improper move description"},
        {"e2xe4", ""},
        {" e2-e4 ", ""},
        {"e2-e3", ""},
        {"Ng1-f3", ""},
        {"Sg1-f3", ""},
        {"Bg1-f3", "Improper move description"},  // g1 holds a knight
        {"Ng1-e2", "Improper move description"},  // onto the own pawn
        {"f1-e2", "Improper move description"},   // not a pawn on f1
        {"e2-e5", "Illegal move"},
        {"Ng1-g3", "Illegal move"},
        {"e2-d3", "Illegal move"},  // a pawn's capture onto an empty square
        {"e2e4", "Short notation not supported."},
        {"Ng1-f3-", "Improper string length"},
        {"e2-e4X", "Unknown figure letter: X"},
        {"0-0", "Improper move description"},  // g1 holds the own knight
        {"0-0-0", ""},
        {"Ke1-f2", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(b, c.text), c.expected) << c.text;
}

TEST(MoveChecks, EnPassantPromotionAndCastlingRules) {
    TPositionWithContext line("4k3/3pP3/8/4P3/8/8/8/R3K2R b KQ - 0 1", 8);
    EXPECT_EQ(Check(*line.current, "d7-d5"), "");
    TChessboard* afterDouble = MakeMove(line.current, "d7-d5", nullptr);
    ASSERT_NE(afterDouble, nullptr);
    EXPECT_EQ(Check(*afterDouble, "e5-d6"), "");
    TChessboard* afterKing = MakeMove(afterDouble, "Ke1-d1", nullptr);
    ASSERT_NE(afterKing, nullptr);
    TChessboard* back = MakeMove(afterKing, "Ke8-f7", nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Check(*back, "e5-d6"), "Illegal move");  // the double step is no longer the last move
    EXPECT_EQ(Check(*back, "0-0"), "Illegal move");    // the king has moved
    TMove m{};
    EXPECT_EQ(Check(*afterDouble, "e7-e8Q", &m), "Illegal move");  // the black king stands there
    EXPECT_EQ(Check(*afterDouble, "e5-e6Q"), "Illegal move");

    TPositionWithContext promote("7k/4P3/8/8/8/8/8/R3K2R w KQ - 0 1", 9);
    EXPECT_EQ(Check(*promote.current, "e7-e8", &m), "Illegal move");  // no promotion named
    EXPECT_EQ(Check(*promote.current, "e7-e8Q", &m), "");
    EXPECT_EQ(m.kind, KIND_QUEEN);
    EXPECT_EQ(Check(*promote.current, "0-0", &m), "");
    EXPECT_EQ(m.to, Sq("g1"));
    TChessboard* rook = MakeMove(promote.current, "Rh1-h2", nullptr);
    TChessboard* reply = MakeMove(rook, "Kh8-g8", nullptr);
    TChessboard* rookBack = MakeMove(reply, "Rh2-h1", nullptr);
    TChessboard* reply2 = MakeMove(rookBack, "Kg8-g7", nullptr);
    ASSERT_NE(reply2, nullptr);
    EXPECT_EQ(Check(*reply2, "0-0"), "Illegal move");  // the line went to h1
    EXPECT_EQ(Check(*reply2, "0-0-0"), "");

    TPositionWithContext attacked("4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", 9);
    EXPECT_EQ(Check(*attacked.current, "0-0"), "Illegal move");  // f1 is passed under attack
    EXPECT_EQ(Check(*attacked.current, "Ke1-f1"), "Illegal move");
    EXPECT_EQ(Check(*attacked.current, "Ke1-d1"), "");
}

TEST(MoveChecks, PinnedPiecesDoNotReach) {
    TPositionWithContext line("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 9);
    EXPECT_EQ(Check(*line.current, "Ne2-c3"), "Illegal move");
}

TEST(MoveChecks, RecordPlayability) {
    TPositionWithContext queen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 9);
    EXPECT_TRUE(queen.current->IsMoveRecordPlayable({TMove{Sq("d1"), Sq("h5"), 0, 0}, "Bd1-h5"}));
    EXPECT_TRUE(queen.current->IsMoveRecordPlayable({TMove{Sq("d1"), Sq("d7"), 0, 0}, "Rd1-d7"}));
    EXPECT_FALSE(queen.current->IsMoveRecordPlayable({TMove{Sq("d1"), Sq("e3"), 0, 0}, "Qd1-e3"}));
    EXPECT_FALSE(queen.current->IsMoveRecordPlayable({TMove{Sq("d1"), Sq("h5"), 0, 0}, "Nd1-h5"}));
    EXPECT_FALSE(queen.current->IsMoveRecordPlayable({TMove{Sq("d1"), Sq("h5"), 0, 0}, "Xd1-h5"}));
    EXPECT_FALSE(queen.current->IsMoveRecordPlayable({TMove{Sq("d1"), 64, 0, 0}, "Qd1-h5"}));
    TPositionWithContext rook("4k3/8/8/8/8/8/8/3RK3 w - - 0 1", 9);
    EXPECT_FALSE(rook.current->IsMoveRecordPlayable({TMove{Sq("d1"), Sq("h5"), 0, 0}, "Bd1-h5"}));
    TPositionWithContext pinned("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 9);
    EXPECT_FALSE(pinned.current->IsMoveRecordPlayable({TMove{Sq("e2"), Sq("c3"), 0, 0}, "Ne2-c3"}));
    EXPECT_TRUE(pinned.current->IsMoveRecordPlayable({TMove{Sq("e1"), Sq("d1"), 0, 0}, "Ke1-d1"}));
    TPositionWithContext pawn("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", 9);
    EXPECT_FALSE(pawn.current->IsMoveRecordPlayable({TMove{Sq("e2"), Sq("e4"), 0, 0}, "e2-e4"}));
}

TEST(MoveChecks, SmallQueries) {
    EXPECT_EQ(CountLetters("e2-e4"), 2);
    EXPECT_EQ(CountLetters(""), 0);
    EXPECT_EQ(CountLetters(std::string(300, 'a')), 300 - 256);

    TPositionWithContext line("4k3/8/8/8/8/8/3R1R2/4K3 w - - 0 1", 9);
    EXPECT_EQ(line.current->GetCheckKind(), 0);
    TChessboard* single = MakeMove(line.current, "Rf2-e2", nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetCheckKind(), 1);
    TPositionWithContext twice("7k/8/8/8/3R4/8/8/B3K3 w - - 0 1", 9);
    TChessboard* doubleCheck = MakeMove(twice.current, "Rd4-d8", nullptr);
    ASSERT_NE(doubleCheck, nullptr);
    EXPECT_EQ(doubleCheck->GetCheckKind(), 2);
}
