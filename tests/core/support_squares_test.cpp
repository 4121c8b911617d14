// Whether White can bring a piece to a square near the black king.
#include <gtest/gtest.h>

#include <cstring>

#include "core/support_squares.h"
#include "position_test_util.h"

TEST(SupportSquares, WhitePieceReachesSquare) {
    struct TCase {
        const char* name;
        std::initializer_list<std::pair<const char*, uint8_t>> pieces;
        const char* square;
        bool supported;
    };
    const TCase cases[] = {
        {"nothing reaches", {{"a1", WHITE_KING}, {"h8", BLACK_KING}}, "e5", false},
        {"the king next to a free square", {{"d4", WHITE_KING}, {"h8", BLACK_KING}}, "e5", true},
        {"the king next to a covered square", {{"d4", WHITE_KING}, {"h8", BLACK_KING}, {"e8", BLACK_ROOK}}, "e5",
         false},
        {"the king does not count a square guarded only through itself",
         {{"e4", WHITE_KING}, {"h8", BLACK_KING}, {"e1", BLACK_ROOK}}, "e5", false},
        {"a pawn step", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e4", WHITE_PAWN}}, "e5", true},
        {"a pawn double step over an empty square", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e2", WHITE_PAWN}},
         "e4", true},
        {"no double step over a piece",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e2", WHITE_PAWN}, {"e3", BLACK_KNIGHT}}, "e4", false},
        {"a pawn capture", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d4", WHITE_PAWN}}, "e5", true},
        {"a pawn pinned off the capture line",
         {{"d1", WHITE_KING}, {"h8", BLACK_KING}, {"d4", WHITE_PAWN}, {"d8", BLACK_ROOK}}, "e5", false},
        {"a knight", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"f3", WHITE_KNIGHT}}, "e5", true},
        {"a pinned knight", {{"f1", WHITE_KING}, {"h8", BLACK_KING}, {"f3", WHITE_KNIGHT}, {"f7", BLACK_ROOK}}, "e5",
         false},
        {"a rook on the file", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e1", WHITE_ROOK}}, "e5", true},
        {"a rook behind a piece", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e1", WHITE_ROOK}, {"e3", WHITE_KNIGHT}},
         "e5", false},
        {"a rook does not move diagonally", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"b2", WHITE_ROOK}}, "e5", false},
        {"a queen on the diagonal", {{"h1", WHITE_KING}, {"h8", BLACK_KING}, {"b2", WHITE_QUEEN}}, "e5", true},
        {"a bishop pinned off its line",
         {{"c1", WHITE_KING}, {"h8", BLACK_KING}, {"c3", WHITE_BISHOP}, {"c7", BLACK_ROOK}}, "e5", false},
    };
    for (const TCase& c : cases) {
        TChessboard b = Position(c.pieces);
        const uint8_t s = Sq(c.square);
        uint8_t before[64];
        std::memcpy(before, b.squares, 64);
        EXPECT_EQ(CanWhiteSupportSquareNearKing(b, int8_t(FileOf(s)), int8_t(RankOf(s)), 0), c.supported) << c.name;
        EXPECT_EQ(std::memcmp(before, b.squares, 64), 0) << c.name;
    }
}
