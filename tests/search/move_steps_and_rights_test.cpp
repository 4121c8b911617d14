// White's step-wise generation, the geometry test of stored moves, the ordering of White's
// moves, castling and en passant rights, and the node predicates of the mate search.
#include <gtest/gtest.h>

#include "core/make_move.h"
#include "search/castling_rights.h"
#include "search/move_generation_steps.h"
#include "search/node_predicates.h"
#include "search/predicate_test_util.h"
#include "search_test_util.h"

namespace {

using predicates_test::MoveFrom;

TChessboard& Play(TChessboard& from, const char* text) {
    TChessboard* next = CopyToNextPlySlot(from);
    TMove m = MoveFrom(text);
    EXPECT_EQ(next->IsWhiteToMove() ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m), MOVE_MADE) << text;
    return *next;
}

TEST(MoveSteps, NextWhitePieceAndCheckEvasions) {
    TPositionWithContext f("k7/8/8/8/8/8/8/R3K3 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    TMove moves[256];
    uint8_t count = 0, next = 0;
    ASSERT_TRUE(GenerateNextWhitePieceMoves(*f.root, moves, &count, &next));
    EXPECT_EQ(next, 1);  // the rook on a1 first
    EXPECT_EQ(count, 10);
    ASSERT_TRUE(GenerateNextWhitePieceMoves(*f.root, moves, &count, &next));
    EXPECT_EQ(next, 5);  // then the king on e1
    EXPECT_FALSE(GenerateNextWhitePieceMoves(*f.root, moves, &count, &next));
    // In check the evasions are added to the count given.
    TPositionWithContext check("1k2r3/8/8/8/8/8/8/R3K3 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    count = 7;
    next = 0;
    EXPECT_FALSE(GenerateNextWhitePieceMoves(*check.root, moves + 7, &count, &next));
    EXPECT_GT(count, 7);
}

TEST(MoveSteps, GeometryOfStoredMoves) {
    TPositionWithContext f("r3k3/8/8/3pP3/8/8/8/4K2R w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_TRUE(IsMoveGeometryValid(*f.root, MoveFrom("e1g1")));  // rights are not looked at
    EXPECT_FALSE(IsMoveGeometryValid(*f.root, MoveFrom("e1c1")));  // no rook on a1
    EXPECT_TRUE(IsMoveGeometryValid(*f.root, MoveFrom("h1e1")));  // the piece on the target is not looked at
    EXPECT_FALSE(IsMoveGeometryValid(*f.root, MoveFrom("h1g2")));
    EXPECT_FALSE(IsMoveGeometryValid(*f.root, MoveFrom("e1e1")));  // a pass outside one-colour play
    // En passant: only the neighbour square and the last double step are examined.
    TPositionWithContext ep("4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    TChessboard& step = Play(Play(*ep.root, "e1f1"), "d7d5");
    EXPECT_TRUE(IsMoveGeometryValid(step, MoveFrom("e5d6")));
    EXPECT_TRUE(IsMoveGeometryValid(step, MoveFrom("e5f6")));  // the target square itself is not compared
    EXPECT_FALSE(IsMoveGeometryValid(*ep.root, MoveFrom("e5d6")));  // no double step before it
}

TEST(MoveSteps, OrderingOfWhiteMoves) {
    // A check first, a quiet move, a piece left en prise last among accepted moves, a
    // refused move at the end.
    TPositionWithContext f("k7/8/1K6/8/8/3p4/8/N6R w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    TMove moves[4] = {MoveFrom("a1c2"), MoveFrom("h1h2"), MoveFrom("h1h8"), MoveFrom("h1a8")};
    // a1c2: the knight on c2 can be taken by the pawn d3; h1a8 is refused (the king there).
    const uint8_t accepted = ScoreAndSortWhiteMoves(*f.root, 4, moves);
    EXPECT_EQ(accepted, 3);
    EXPECT_EQ(MoveText(moves[0]), "h1h8");
    EXPECT_EQ(MoveText(moves[3]), "h1a8");
    EXPECT_EQ(moves[3].score, 127);
}

TEST(CastlingRights, DerivedFromTheLine) {
    TPositionWithContext f("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", TProblemRoot{7, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(HasNoCastlingOrEnPassantRights(*f.root), 0);
    TChessboard& a = Play(*f.root, "e1f1");
    TChessboard& b = Play(a, "a8b8");
    TChessboard& c = Play(b, "f1e1");
    EXPECT_FALSE(HasCastlingRight(c, true, true));
    EXPECT_FALSE(HasCastlingRight(c, true, false));
    EXPECT_TRUE(HasCastlingRight(c, false, true));   // Black's king side stays
    EXPECT_FALSE(HasCastlingRight(c, false, false));  // the a8 rook moved
    EXPECT_EQ(HasNoCastlingOrEnPassantRights(c), 0);
    TPositionWithContext none("4k3/8/8/8/8/8/8/4K3 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(HasNoCastlingOrEnPassantRights(*none.root), 1);
    none.root->playFlags = 1;  // one-colour play
    EXPECT_EQ(HasNoCastlingOrEnPassantRights(*none.root), 0);
}

TEST(CastlingRights, EnPassant) {
    TPositionWithContext f("4k3/3p4/8/4P3/8/8/8/4K3 w - - 0 1", TProblemRoot{5, SOLVE_MODE_ALL_SOLUTIONS});
    TChessboard& step = Play(Play(*f.root, "e1f1"), "d7d5");
    EXPECT_EQ(HasNoCastlingOrEnPassantRights(step), 0);
    // Black's double step with White pawns beside the target: both listed, left first.
    TPositionWithContext b("4k3/3p4/8/2P1P3/8/8/8/4K3 w - - 0 1", TProblemRoot{5, SOLVE_MODE_ALL_SOLUTIONS});
    TChessboard& blackToMove = Play(*b.root, "e1f1");
    uint8_t squares[2];
    ASSERT_EQ(ListEnPassantCapturersOfDoubleStep(blackToMove, MoveFrom("d7d5"), squares), 2);
    EXPECT_EQ(squares[0], Sq("c5"));
    EXPECT_EQ(squares[1], Sq("e5"));
    // No black pawn beside the target square: nothing.
    TPositionWithContext d("8/8/8/8/8/8/K2P3r/7k w - - 0 1", TProblemRoot{5, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(ListEnPassantCapturersOfDoubleStep(*d.root, MoveFrom("d2d4"), squares), 0);
    // The pawn e4 could take on d3, but the double step uncovers the rook a2 on the black
    // king h2: the check comes first, nothing is listed. Without the rook e4 is listed.
    TPositionWithContext uncovers("8/8/8/8/4p3/8/R2P3k/4K3 w - - 0 1", TProblemRoot{5, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(ListEnPassantCapturersOfDoubleStep(*uncovers.root, MoveFrom("d2d4"), squares), 0);
    TPositionWithContext open("8/8/8/8/4p3/8/3P3k/4K3 w - - 0 1", TProblemRoot{5, SOLVE_MODE_ALL_SOLUTIONS});
    ASSERT_EQ(ListEnPassantCapturersOfDoubleStep(*open.root, MoveFrom("d2d4"), squares), 1);
    EXPECT_EQ(squares[0], Sq("e4"));
}

TEST(CastlingRights, EnPassantAfterTheLastMove) {
    predicates_test::ExpectAfterMoves(
        {
            // Black's double step beside the white pawn e5: White may take.
            {"4k3/3p4/8/4P3/8/8/8/4K3 b", "d7d5", true},
            {"4k3/8/3p4/4P3/8/8/8/4K3 b", "d6d5", false},  // a single step
            {"4k3/3p4/8/8/8/8/8/4K3 b", "d7d5", false},    // no pawn beside
            // The step uncovers the bishop c8 on the white king h3: in check from elsewhere.
            {"2b1k3/3p4/8/4P3/8/7K/8/8 b", "d7d5", false},
            // The pawn itself checks the king e4: taking it answers the check.
            {"4k3/3p4/8/2P5/4K3/8/8/8 b", "d7d5", true},
            // White's double step beside the black pawn d4, and the same uncovering the
            // bishop d1 on the black king h5.
            {"4k3/8/8/8/3p4/8/4P3/4K3 w", "e2e4", true},
            {"8/8/8/7k/3p4/8/4P3/3BK3 w", "e2e4", false},
        },
        CanTakeEnPassantAfterLastMove);
}

TEST(NodePredicates, MateThreatAfterAPassAndPiecesEnPrise) {
    TPositionWithContext f("k7/8/1K6/8/8/8/8/7R w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    TChessboard& quiet = Play(*f.root, "h1h2");
    EXPECT_TRUE(MateInOneAfterBlackPass(quiet));  // Rh8 would mate
    // A knight attacked by a pawn is en prise; a rook that took a queen is not.
    TPositionWithContext n("k7/8/8/2p5/8/8/8/K2N4 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_TRUE(IsLastMovedWhitePieceEnPrise(Play(*n.root, "d1b4")));
    TPositionWithContext r("k7/8/8/3q4/8/8/8/K2R4 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_FALSE(IsLastMovedWhitePieceEnPrise(Play(*r.root, "d1d5")));
    // A bishop attacked only by the king and guarded by a rook is safe.
    TPositionWithContext g("8/8/8/3k4/8/8/8/K3R3 w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
    TChessboard& bishopBoard = *g.root;
    bishopBoard.squares[Sq("h1")] = WHITE_BISHOP;
    bishopBoard.InitFromSquares(false);
    EXPECT_FALSE(IsLastMovedWhitePieceEnPrise(Play(bishopBoard, "h1e4")));
    // Without a knight no repetition with fewer Black pieces is looked for.
    EXPECT_FALSE(RepeatsEarlierPositionWithFewerBlack(quiet, 1));
}

}  // namespace
