#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/chess_exception.h"
#include "core/move_text.h"
#include "platform/files.h"

namespace {

TMove M(const char* from, const char* to, uint8_t kind = 0) { return TMove{Sq(from), Sq(to), kind, 0}; }

std::string Text(TMove move, uint8_t piece, bool capture) {
    char buffer[8] = "xxxxxxx";
    MoveToText(move, buffer, piece, capture);
    return buffer;
}

std::string OnBoard(TMove move, const TChessboard& b) {
    char buffer[8] = "xxxxxxx";
    MoveToTextOnBoard(move, buffer, b.squares);
    return buffer;
}

// The message of whatever TextToMove throws, or "" with the move parsed.
std::string Parse(const char* text, bool white, TMove* out = nullptr) {
    TMove m{1, 1, 1, 7};
    try {
        TextToMove(m, text, white);
    } catch (const ChessException& e) {
        return e.GetText();
    }
    if (out) *out = m;
    return "";
}

}  // namespace

TEST(MoveText, LongNotationOfAMoveAndItsPiece) {
    struct {
        TMove move;
        uint8_t piece;
        bool capture;
        const char* text;
    } cases[] = {
        {M("e2", "e4"), WHITE_PAWN, false, "e2-e4"},
        {M("d4", "e5"), WHITE_PAWN, true, "d4:e5"},
        {M("f3", "e5"), WHITE_KNIGHT, true, "Nf3:e5"},
        {M("g1", "f3"), BLACK_KNIGHT, false, "Ng1-f3"},
        {M("e1", "g1"), WHITE_KING, false, "0-0"},
        {M("e8", "c8"), BLACK_KING, false, "0-0-0"},
        {M("e1", "e2"), WHITE_KING, false, "Ke1-e2"},
        {M("e7", "e8", KIND_KNIGHT), WHITE_PAWN, false, "e7-e8N"},
        {M("e7", "e8", KIND_QUEEN), WHITE_QUEEN, false, "e7-e8Q"},  // no letter in front
        {M("d7", "c8", KIND_ROOK | 0x40), BLACK_PAWN, true, "d7:c8R"},  // mark bits ignored
        {M("a1", "a1"), WHITE_KING, false, "-"},                        // a pass
        {TMove{64, 3, 0, 0}, WHITE_ROOK, false, ""},
        {M("a1", "a2"), 0x43, false, "Ea1-a2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.move, c.piece, c.capture), c.text) << c.text;
}

TEST(MoveText, LongNotationOnTheBoardBeforeTheMove) {
    TChessboard b = BoardWith({{"e5", WHITE_PAWN}, {"d5", BLACK_PAWN}, {"e8", BLACK_KING}, {"e1", WHITE_KING},
                               {"g1", WHITE_KNIGHT}, {"f3", BLACK_BISHOP}, {"b7", WHITE_PAWN}, {"a8", BLACK_ROOK}});
    EXPECT_EQ(OnBoard(M("e5", "d6"), b), "e5:d6");  // en passant: no letter, a colon
    EXPECT_EQ(OnBoard(M("e8", "c8"), b), "0-0-0");
    EXPECT_EQ(OnBoard(M("e1", "g1"), b), "0-0");
    EXPECT_EQ(OnBoard(M("g1", "f3"), b), "Ng1:f3");
    EXPECT_EQ(OnBoard(M("g1", "e2"), b), "Ng1-e2");
    EXPECT_EQ(OnBoard(M("b7", "a8", KIND_QUEEN), b), "b7:a8Q");
    EXPECT_EQ(OnBoard(M("e1", "e1"), b), "Ke1:e1");  // a pass reads as taking the own square
    EXPECT_EQ(OnBoard(M("c3", "c4"), b), "Ec3-c4");
    char buffer[8];
    MoveToTextOnBoard(M("g1", "f3"), buffer, nullptr);
    EXPECT_STREQ(buffer, "g1-f3");
}

TEST(MoveText, LastMoveOfAPositionReadsThePieceAndCaptureFromTheParent) {
    TChessboard before = BoardWith({{"e5", WHITE_PAWN}, {"d5", BLACK_PAWN}, {"f7", WHITE_KNIGHT}});
    TChessboard after = before;
    after.parent = &before;
    after.squares[Sq("e5")] = 0, after.squares[Sq("d5")] = 0, after.squares[Sq("d6")] = WHITE_PAWN;
    after.lastMove = M("e5", "d6");
    EXPECT_EQ(after.GetLastMoveText().text, "e5:d6");
    EXPECT_EQ(after.GetLastMoveText().move, after.lastMove);

    TChessboard capture = before;
    capture.parent = &before;
    capture.squares[Sq("f7")] = 0, capture.squares[Sq("d6")] = WHITE_KNIGHT;
    capture.lastMove = M("f7", "d6");
    EXPECT_EQ(capture.GetLastMoveText().text, "Nf7-d6");
    capture.parent = nullptr;  // without a parent the piece is the one on the to square, no capture
    EXPECT_EQ(capture.GetLastMoveText().text, "Nf7-d6");
}

TEST(MoveText, TextToMoveReadsLongNotation) {
    TMove m{};
    ASSERT_EQ(Parse("0-0", false, &m), "");
    EXPECT_EQ(m.from, 60);
    EXPECT_EQ(m.to, 62);
    ASSERT_EQ(Parse(" 0-0-0 ", true, &m), "");
    EXPECT_EQ(m.from, 4);
    EXPECT_EQ(m.to, 2);
    EXPECT_EQ(m.kind, 0);
    ASSERT_EQ(Parse("e7-e8q", true, &m), "");
    EXPECT_EQ(m.kind, KIND_QUEEN);
    EXPECT_EQ(m.score, 0);
    ASSERT_EQ(Parse("e7:d8S", true, &m), "");
    EXPECT_EQ(m.kind, KIND_KNIGHT);
    EXPECT_EQ(m.to, Sq("d8"));
    for (const char* same : {"Ng1-f3", "xg1-f3", "g1-f3", "G1-F3", "g1:f3 "}) {
        ASSERT_EQ(Parse(same, true, &m), "") << same;
        EXPECT_EQ(m, M("g1", "f3")) << same;
        EXPECT_EQ(m.kind, 0) << same;
    }
}

TEST(MoveText, TextToMoveErrors) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "Empty string"},
        {"   ", "Empty string"},
        {"e2e4", "Improper string length"},
        {"Ng1-f3-", "Improper string length"},
        {"e2-4e", "Unknown figure letter: e"},  // a last letter is always read as a promotion
        {"e2-4e4", "Improper full description of move"},
        {"12-34", "Improper full description of move"},
        {"i2-e4", "Improper full description of move"},  // files past h
        {"e0-e4", "Improper full description of move"},  // ranks outside 1-8
        {"e2-e9", "Improper full description of move"},
        {"O-O", "Unknown figure letter: O"},  // castling is written with zeros
        {"e7-e8X", "Unknown figure letter: X"},
    };
    for (const auto& c : cases) EXPECT_EQ(Parse(c.text, true), c.error) << c.text;
}

TEST(MoveText, ProofTreeLog) {
    TProofTreeNode root;
    root.children.push_back(std::make_unique<TProofTreeNode>());
    TProofTreeNode& first = *root.children.back();
    first.move = M("e2", "e4");
    first.children.push_back(std::make_unique<TProofTreeNode>());
    TProofTreeNode& second = *first.children.back();
    second.move = M("e7", "e8", KIND_QUEEN);
    second.AddRegisterMarker();

    std::wstring path = platform::BuildPath(L"proof_tree_test_" + std::to_wstring(::testing::UnitTest::GetInstance()->random_seed()) +
                                            GetProofTreeLogName(12));
    platform::RemoveFile(path);
    TProofTreeNode().AppendToLogFile(path);  // no children: no file
    EXPECT_FALSE(platform::FileExists(path));
    root.AppendToLogFile(path);
    root.AppendToLogFile(path);
    auto text = platform::ReadWholeFile(path);
    platform::RemoveFile(path);
    ASSERT_TRUE(text.has_value());
    std::erase(*text, '\r');  // a text file: line ends of the platform
    std::string one = std::string(58, '-') + "\ne2-e4\n\te7-e8\n\t\tFrom temporary register\n";
    EXPECT_EQ(*text, one + one);

    first.ClearChildren();
    EXPECT_TRUE(first.children.empty());
    EXPECT_EQ(GetProofTreeLogName(12), L"P12.log");
}
