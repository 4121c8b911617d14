// The legal-move filters on their edge cases (the corpus cross-check with Stockfish covers
// the ordinary ones).
#include <gtest/gtest.h>

#include "core/movegen.h"
#include "core/position_test_util.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/position_with_context.h"
#include "search/legal_filters.h"
#include "core/lines.h"
#include "search/predicate_test_util.h"

namespace {

std::vector<std::string> Filtered(TChessboard& b, std::initializer_list<const char*> texts, bool white) {
    TMove moves[32];
    uint8_t n = 0;
    for (const char* t : texts) moves[n++] = predicates_test::MoveFrom(t);
    n = white ? FilterLegalWhiteMoves(b, moves, n) : FilterLegalBlackMoves(b, moves, n);
    return MoveTexts(moves, n);
}

}  // namespace

TEST(LegalFilters, EmptyListAndOrder) {
    TChessboard b = Position({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", BLACK_ROOK}, {"e2", WHITE_ROOK}}, false);
    TMove none[1] = {{1, 2, 3, 4}};
    EXPECT_EQ(FilterLegalBlackMoves(b, none, 0), 0);
    EXPECT_EQ(none[0].score, 4);
    // The pinned rook keeps its file moves only, in the input order.
    EXPECT_EQ(Filtered(b, {"e5a5", "e5e4", "e5h5", "e5e2", "e8d8"}, false), Texts({"e5e4", "e5e2", "e8d8"}));
}

TEST(LegalFilters, ChecksAndKingSteps) {
    // Double check: only king moves survive, a capture of one checker is dropped.
    TChessboard twice = Position({{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"e1", WHITE_ROOK}, {"d6", WHITE_KNIGHT},
                                  {"c8", BLACK_BISHOP}},
                                 false);
    ASSERT_EQ(twice.blackKingChecker, MANY_CHECKERS);
    EXPECT_EQ(Filtered(twice, {"c8d7", "e8d7", "e8f8", "e8e7"}, false), Texts({"e8d7", "e8f8"}));
    // A king in check along its rank may not step away along that rank.
    TChessboard rank = Position({{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"a8", WHITE_ROOK}}, false);
    EXPECT_EQ(Filtered(rank, {"e8f8", "e8d8", "e8e7", "e8f7"}, false), Texts({"e8e7", "e8f7"}));
    // Interposition and capture of the checker by unpinned pieces.
    TChessboard block = Position({{"h2", WHITE_KING}, {"e8", BLACK_KING}, {"a8", WHITE_ROOK}, {"c1", BLACK_ROOK},
                                  {"b6", BLACK_KNIGHT}, {"h3", BLACK_BISHOP}},
                                 false);
    EXPECT_EQ(Filtered(block, {"c1c8", "c1c2", "b6a8", "b6d7", "h3d7", "h3c8"}, false),
              Texts({"c1c8", "b6a8", "h3c8"}));
}

TEST(LegalFilters, Castling) {
    TChessboard b = Position({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a8", BLACK_ROOK}, {"h8", BLACK_ROOK},
                              {"b1", WHITE_ROOK}},
                             false);
    // b8 attacked: long castling stays; with d8 attacked it goes.
    EXPECT_EQ(Filtered(b, {"e8c8", "e8g8"}, false), Texts({"e8c8", "e8g8"}));
    b.squares[Sq("b1")] = 0;
    b.squares[Sq("d1")] = WHITE_ROOK;
    b.InitFromSquares(false);
    EXPECT_EQ(Filtered(b, {"e8c8", "e8g8"}, false), Texts({"e8g8"}));
    // The king left e8 and came back within the line: no castling.
    TChessboard a = b, c = b;
    a.parent = &b, a.lastMove = {Sq("e8"), Sq("f7"), 0, 0};
    c.parent = &a, c.lastMove = {Sq("f7"), Sq("e8"), 0, 0};
    EXPECT_EQ(Filtered(c, {"e8c8", "e8g8"}, false), Texts({}));
}

TEST(LegalFilters, FrozenSquaresOfTheSingleQueenMate) {
    TPositionWithContext bOwner;
    TChessboard& b = *bOwner;
    b.squares[Sq("e1")] = WHITE_KING;
    b.squares[Sq("h1")] = WHITE_ROOK;
    b.squares[Sq("a8")] = BLACK_KING;
    b.InitFromSquares(true);
    b.pliesLeft = 9;
    b.Heur |= SH_SINGLEQUEENMATE;
    b.context->m_SqmFixedSquares.Insert(Sq("e1"));
    EXPECT_EQ(Filtered(b, {"e1e2", "e1g1", "h1h2"}, true), Texts({"e1g1", "h1h2"}));
    TMove moves[2] = {{Sq("e1"), Sq("e2"), 0, 0}, {Sq("h1"), Sq("h5"), 0, 0}};
    EXPECT_EQ(FilterPinnedWhiteMoves(b, moves, 2), 1);
    b.Heur = 0;
    EXPECT_EQ(Filtered(b, {"e1e2", "e1g1"}, true), Texts({"e1e2", "e1g1"}));
}

TEST(LinePredicates, PinLineOfTheBlackKing) {
    TChessboard b = Position({{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"e1", WHITE_ROOK}, {"b5", WHITE_BISHOP},
                              {"g6", BLACK_PAWN}, {"h5", WHITE_QUEEN}});
    EXPECT_TRUE(IsSquareOnBlackKingPinLine(b, Sq("e4")));   // whatever stands there
    EXPECT_TRUE(IsSquareOnBlackKingPinLine(b, Sq("d7")));
    EXPECT_FALSE(IsSquareOnBlackKingPinLine(b, Sq("f7")));  // g6 stands beyond
    EXPECT_TRUE(IsSquareOnBlackKingPinLine(b, Sq("c6")));   // the bishop b5 beyond
    EXPECT_FALSE(IsSquareOnBlackKingPinLine(b, Sq("e8")));
    EXPECT_FALSE(IsSquareOnBlackKingPinLine(b, Sq("f6")));  // not on a line of the king
}
