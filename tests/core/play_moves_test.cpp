#include "core/make_move.h"

#include <gtest/gtest.h>

#include "core/chessboard.h"

namespace {

TEST(PlayMoves, MovesCastlingEnPassantPromotionAndRefusals)
{
    TChessboard board;
    board.squares[4] = WHITE_KING;
    board.squares[7] = WHITE_ROOK;
    board.squares[36] = WHITE_PAWN;   // e5
    board.squares[51] = BLACK_PAWN;   // d7
    board.squares[62] = BLACK_KING;   // g8
    board.squares[49] = WHITE_PAWN;   // b7
    board.pliesLeft = 9;
    ASSERT_TRUE(board.InitFromSquaresNoThrow(true));

    TChessboard castled = board;
    TMove castle{4, 6, 0, 0};
    ASSERT_EQ(PlayWhiteMove(castled, castle), 1);
    EXPECT_EQ(castled.squares[5], WHITE_ROOK);
    EXPECT_EQ(castled.squares[7], 0);
    EXPECT_EQ(castled.pliesLeft, 8);

    TChessboard black = castled;
    TMove push{51, 35, 0, 0};  // d7-d5
    ASSERT_EQ(PlayBlackMove(black, push, false), 1);
    TChessboard ep = black;
    TMove take{36, 43, 0, 0};  // e5:d6 en passant
    ASSERT_EQ(PlayWhiteMove(ep, take), 1);
    EXPECT_EQ(take.score, 1);
    EXPECT_EQ(ep.squares[35], 0);

    TChessboard promoted = board;
    TMove promote{49, 57, KIND_QUEEN, 0};
    ASSERT_EQ(PlayWhiteMove(promoted, promote), 1);
    EXPECT_EQ(promoted.squares[57], WHITE_QUEEN);
    EXPECT_EQ(promoted.blackKingChecker, 57);

    TChessboard refused = board;
    TMove noPromotion{49, 57, 0, 0};
    EXPECT_EQ(PlayWhiteMove(refused, noPromotion), 0);
    refused = board;
    TMove emptySquare{20, 28, 0, 0};
    EXPECT_EQ(PlayWhiteMove(refused, emptySquare), 0);
    refused = board;
    TMove wrongSide{51, 43, 0, 0};
    EXPECT_EQ(PlayWhiteMove(refused, wrongSide), 0);
    refused = board;
    TMove intoCheck{62, 61, 0, 0};
    refused.pliesLeft = 8;
    refused.squares[5] = WHITE_ROOK;  // f1 guards f8
    ASSERT_TRUE(refused.InitFromSquaresNoThrow(true));
    EXPECT_EQ(PlayBlackMove(refused, intoCheck, false), 0);
}

}  // namespace
