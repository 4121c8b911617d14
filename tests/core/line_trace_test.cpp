#include <gtest/gtest.h>

#include "board_builder.h"
#include "core/line_trace.h"
#include "parallel/position_with_context.h"
#include "problems/chess_problem.h"

namespace {

// Plays a move on the board only and links the record to its parent.
TChessboard* Play(TChessboard* parent, const char* from, const char* to) {
    TChessboard* child = CopyToChildSlot(parent);
    uint8_t f = Sq(from), t = Sq(to);
    child->squares[t] = child->squares[f];
    child->squares[f] = 0;
    child->lastMove = {f, t, 0, 0};
    --child->pliesLeft;
    return child;
}

}  // namespace

TEST(LineTrace, FollowsAPieceAndSeesItsCapture) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    root.squares[Sq("g1")] = WHITE_KNIGHT;
    root.squares[Sq("a7")] = BLACK_PAWN;
    root.rootPlies = root.pliesLeft = 9;
    EXPECT_EQ(TracePieceFromRootSquare(root, Sq("g1")), Sq("g1"));
    TChessboard* p1 = Play(&root, "g1", "f3");
    TChessboard* p2 = Play(p1, "a7", "a6");
    TChessboard* p3 = Play(p2, "f3", "e5");
    EXPECT_EQ(TracePieceFromRootSquare(*p3, Sq("g1")), Sq("e5"));
    EXPECT_EQ(TracePieceFromRootSquareBeforeLastMove(*p3, Sq("g1")), Sq("f3"));
    EXPECT_EQ(TracePieceFromRootSquareBeforeLastMove(*p1, Sq("g1")), Sq("g1"));
    p3->squares[Sq("d7")] = BLACK_PAWN;  // give Black something to take with
    TChessboard* p4 = Play(p3, "d7", "e5");
    EXPECT_EQ(TracePieceFromRootSquare(*p4, Sq("g1")), NO_SQUARE);
    // An empty root square follows whatever later starts there.
    EXPECT_EQ(TracePieceFromRootSquare(*p4, Sq("f3")), NO_SQUARE);
}

TEST(LineTrace, CastlingMovesOnlyTheKing) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    root.squares[Sq("e1")] = WHITE_KING;
    root.squares[Sq("h1")] = WHITE_ROOK;
    root.rootPlies = root.pliesLeft = 5;
    TChessboard* castled = Play(&root, "e1", "g1");
    EXPECT_EQ(TracePieceFromRootSquare(*castled, Sq("h1")), Sq("h1"));
    EXPECT_EQ(TracePieceFromRootSquare(*castled, Sq("e1")), Sq("g1"));
}

TEST(LineTrace, CameFromBlackPawnMove) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    root.squares[Sq("b2")] = BLACK_PAWN;
    root.squares[Sq("h8")] = BLACK_ROOK;
    root.squares[Sq("e1")] = WHITE_KING;
    root.rootPlies = root.pliesLeft = 6;  // Black to move
    EXPECT_FALSE(CameFromBlackPawnMove(root, Sq("b2")));  // the root of a fresh problem

    TChessboard* promoted = Play(&root, "b2", "b1");  // ...b1=Q
    promoted->squares[Sq("b1")] = BLACK_QUEEN;
    EXPECT_TRUE(CameFromBlackPawnMove(*promoted, Sq("b1")));
    TChessboard* w = Play(promoted, "e1", "e2");
    TChessboard* queenMoves = Play(w, "b1", "b5");
    EXPECT_TRUE(CameFromBlackPawnMove(*queenMoves, Sq("b5")));
    TChessboard* rookMoves = Play(queenMoves, "e2", "e1");
    rookMoves = Play(rookMoves, "h8", "h5");
    EXPECT_FALSE(CameFromBlackPawnMove(*rookMoves, Sq("h5")));
    EXPECT_TRUE(CameFromBlackPawnMove(*rookMoves, Sq("b5")));

    // At a root reached in the game line the walk looks past the root.
    TChessProblem problem;
    problem.m_bBlackDefenceRun = 1;
    TChessboard reached = *queenMoves;
    reached.problem = &problem;
    reached.rootPlies = reached.pliesLeft;
    EXPECT_TRUE(CameFromBlackPawnMove(reached, Sq("b5")));
    problem.m_bBlackDefenceRun = 0;
    EXPECT_FALSE(CameFromBlackPawnMove(reached, Sq("b5")));
}
