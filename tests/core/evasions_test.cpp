// Check evasions, blockers and the escape test.
#include <gtest/gtest.h>

#include <cstring>

#include "core/evasions.h"
#include "core/interposers.h"
#include "position_test_util.h"

namespace {

std::vector<std::string> WhiteEvasions(const TChessboard& b) {
    TMove moves[128];
    return MoveTexts(moves, GenerateWhiteCheckEvasions(b, moves));
}
std::vector<std::string> BlackEvasions(const TChessboard& b) {
    TMove moves[128];
    return MoveTexts(moves, GenerateBlackCheckEvasions(b, moves));
}

}  // namespace

TEST(CheckEvasions, OrderKingCapturesInterpositions) {
    // Rook e8 checks the king on e2: king steps, captures of the checker in the order of the
    // attacker collection, then the blocks from the square next to the king outward.
    TChessboard b = Position({{"e2", WHITE_KING}, {"b8", BLACK_KING}, {"e8", BLACK_ROOK}, {"h5", WHITE_BISHOP},
                              {"f6", WHITE_KNIGHT}, {"a4", WHITE_ROOK}, {"d3", WHITE_PAWN}, {"f2", WHITE_PAWN}});
    ASSERT_EQ(b.whiteKingChecker, Sq("e8"));
    EXPECT_EQ(WhiteEvasions(b),
              Texts({"e2e1", "e2d1", "e2f1", "e2e3", "e2f3", "e2d2", "f6e8", "h5e8", "f6e4", "a4e4"}));
}

TEST(CheckEvasions, PromotionsQueenRookBishopKnight) {
    // Rook a8 checks the king on h8 along the 8th rank: the pawn b7 takes the rook or blocks
    // on b8, the pawn c7 blocks on c8, each as four promotions.
    TChessboard b = Position({{"h8", WHITE_KING}, {"a1", BLACK_KING}, {"a8", BLACK_ROOK}, {"b7", WHITE_PAWN},
                              {"c7", WHITE_PAWN}});
    EXPECT_EQ(WhiteEvasions(b), Texts({"h8h7", "h8g7", "h8g8", "b7a8q", "b7a8r", "b7a8b", "b7a8n", "c7c8q", "c7c8r",
                                       "c7c8b", "c7c8n", "b7b8q", "b7b8r", "b7b8b", "b7b8n"}));
    // Black's mirror: a pawn blocks on the 1st rank.
    TChessboard black = Position({{"h8", WHITE_KING}, {"a1", BLACK_KING}, {"h1", WHITE_ROOK}, {"d2", BLACK_PAWN}},
                                 false);
    EXPECT_EQ(BlackEvasions(black), Texts({"a1a2", "a1b2", "a1b1", "d2d1q", "d2d1r", "d2d1b", "d2d1n"}));
}

TEST(CheckEvasions, DoubleCheckAndAdjacentChecker) {
    TChessboard twice = Position({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"e8", BLACK_ROOK}, {"d3", BLACK_KNIGHT},
                                  {"a4", WHITE_ROOK}, {"b2", WHITE_PAWN}});
    ASSERT_EQ(twice.whiteKingChecker, MANY_CHECKERS);
    EXPECT_EQ(WhiteEvasions(twice), Texts({"e1e2", "e1d2", "e1f2", "e1d1", "e1f1"}));
    // A queen next to the king along the file: captures only, no block.
    TChessboard adjacent = Position({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"e2", BLACK_QUEEN}, {"a2", WHITE_ROOK},
                                     {"h5", WHITE_BISHOP}});
    EXPECT_EQ(WhiteEvasions(adjacent), Texts({"e1e2", "e1d2", "e1f2", "e1d1", "e1f1", "h5e2", "a2e2"}));
}

TEST(CheckEvasions, EnPassantOfTheCheckingPawn) {
    TChessboard parent = Position({{"e4", WHITE_KING}, {"a8", BLACK_KING}, {"d7", BLACK_PAWN}, {"c5", WHITE_PAWN},
                                   {"e5", WHITE_PAWN}},
                                  false);
    TChessboard child = parent;
    child.squares[Sq("d5")] = BLACK_PAWN;
    child.squares[Sq("d7")] = 0;
    child.InitFromSquares(false);
    child.parent = &parent;
    child.lastMove = {Sq("d7"), Sq("d5"), 0, 0};
    child.pliesLeft = uint16_t(parent.pliesLeft - 1);
    ASSERT_EQ(child.whiteKingChecker, Sq("d5"));
    EXPECT_EQ(WhiteEvasions(child), Texts({"e4e3", "e4d3", "e4f3", "e4d5", "e4f5", "e4d4", "e4f4", "c5d6", "e5d6"}));
    // The same check without the double step as the last move: no en passant.
    child.lastMove = {Sq("d6"), Sq("d5"), 0, 0};
    EXPECT_EQ(WhiteEvasions(child), Texts({"e4e3", "e4d3", "e4f3", "e4d5", "e4f5", "e4d4", "e4f4"}));
}

TEST(CheckEvasions, BlackEscape) {
    struct TCase {
        const char* name;
        std::initializer_list<std::pair<const char*, uint8_t>> pieces;
        uint8_t escapes;
    };
    const TCase cases[] = {
        {"only flight behind the king on the rook's line",
         {{"a1", WHITE_KING}, {"d8", BLACK_KING}, {"a8", WHITE_ROOK}, {"a7", WHITE_ROOK}}, 0},
        {"a bishop takes the checking rook",
         {{"a1", WHITE_KING}, {"d8", BLACK_KING}, {"a8", WHITE_ROOK}, {"a7", WHITE_ROOK}, {"f3", BLACK_BISHOP}}, 1},
        {"the bishop that could take is pinned on the king's file",
         {{"a1", WHITE_KING}, {"d8", BLACK_KING}, {"a8", WHITE_ROOK}, {"a7", WHITE_ROOK}, {"d5", BLACK_BISHOP},
          {"d1", WHITE_ROOK}},
         0},
        {"a rook blocks", {{"h2", WHITE_KING}, {"d8", BLACK_KING}, {"a8", WHITE_ROOK}, {"a7", WHITE_ROOK},
                           {"c1", BLACK_ROOK}},
         1},
        {"the rook that could take the knight is pinned on the h-file",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"h7", BLACK_ROOK}, {"h1", WHITE_ROOK}, {"f7", WHITE_KNIGHT},
          {"g1", WHITE_ROOK}},
         0},
        {"the rook is free when no rook pins it",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"h7", BLACK_ROOK}, {"f7", WHITE_KNIGHT}, {"g1", WHITE_ROOK}}, 1},
        {"the queen takes the checker along its own pin line",
         {{"h1", WHITE_KING}, {"a8", BLACK_KING}, {"c6", BLACK_QUEEN}, {"e4", WHITE_BISHOP}, {"b7", WHITE_PAWN},
          {"b1", WHITE_ROOK}, {"b8", BLACK_KNIGHT}, {"a7", BLACK_PAWN}},
         1},
        {"double check: no capture counts",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"h1", WHITE_ROOK}, {"f7", WHITE_KNIGHT}, {"g1", WHITE_ROOK},
          {"f8", BLACK_ROOK}},
         0},
    };
    for (const TCase& c : cases) {
        TChessboard b = Position(c.pieces, false);
        ASSERT_NE(b.blackKingChecker, NO_SQUARE) << c.name;
        uint8_t before[64];
        std::memcpy(before, b.squares, 64);
        EXPECT_EQ(CanBlackEscapeCheck(b), c.escapes) << c.name;
        EXPECT_EQ(std::memcmp(before, b.squares, 64), 0) << c.name;
    }
}

TEST(Blockers, OrderAndPins) {
    // Target d4: pawn d5, knights b3 and f5 (f5 pinned to the king on h7 by the bishop c2),
    // bishop g1 (down-right before up-left), queen a7, rooks d1 and h4.
    TChessboard b = Position({{"a1", WHITE_KING}, {"h7", BLACK_KING}, {"d5", BLACK_PAWN}, {"b3", BLACK_KNIGHT},
                              {"f5", BLACK_KNIGHT}, {"c2", WHITE_BISHOP}, {"g1", BLACK_BISHOP}, {"a7", BLACK_QUEEN},
                              {"d1", BLACK_ROOK}, {"h4", BLACK_ROOK}},
                             false);
    uint8_t pairs[2 * MAX_PIECES_ON_SQUARE];
    EXPECT_EQ(PairTexts(pairs, ListBlackInterposersOfSquare(b, 3, 3, pairs)),
              Texts({"d5", "b3", "f5", "g1", "a7", "d1", "h4"}));
    EXPECT_EQ(PairTexts(pairs, ListBlackBlockersOfSquare(b, 3, 3, pairs)), Texts({"d5", "b3", "g1", "a7", "d1", "h4"}));
    uint8_t pair[2] = {99, 99};
    ASSERT_TRUE(FindBlackBlockerOfSquare(b, 3, 3, pair));
    EXPECT_EQ(PairTexts(pair, 1), Texts({"d5"}));
    // Without the pawn the first knight comes next; a double step reaches the 5th rank.
    b.squares[Sq("d5")] = 0;
    b.squares[Sq("d7")] = BLACK_PAWN;
    b.InitFromSquares(false);
    ASSERT_TRUE(FindBlackBlockerOfSquare(b, 3, 3, pair));
    EXPECT_EQ(PairTexts(pair, 1), Texts({"b3"}));
    EXPECT_EQ(PairTexts(pairs, ListBlackBlockersOfSquare(b, 3, 4, pairs)), Texts({"d7", "d1"}));
    // Nothing reaches: the pair is left alone.
    TChessboard empty = Position({{"a1", WHITE_KING}, {"h7", BLACK_KING}}, false);
    pair[0] = pair[1] = 99;
    EXPECT_FALSE(FindBlackBlockerOfSquare(empty, 3, 3, pair));
    EXPECT_EQ(pair[0], 99);
}

TEST(Blockers, WhiteCacheOrder) {
    // Target d4: pawn d3, then with the piece cache the queen, rooks, bishops; scanning, the
    // lines in their order (up-right h8, down-right g1, then the file upward d8).
    TChessboard b = Position({{"a2", WHITE_KING}, {"a8", BLACK_KING}, {"d3", WHITE_PAWN}, {"h8", WHITE_QUEEN},
                              {"d8", WHITE_ROOK}, {"g1", WHITE_BISHOP}, {"b5", WHITE_KNIGHT}});
    ASSERT_TRUE(b.pieceCacheValid);
    uint8_t pairs[2 * MAX_PIECES_ON_SQUARE];
    EXPECT_EQ(PairTexts(pairs, ListWhiteInterposersOfSquare(b, 3, 3, pairs)), Texts({"d3", "b5", "h8", "d8", "g1"}));
    EXPECT_EQ(PairTexts(pairs, ListWhiteBlockersOfSquare(b, 3, 3, pairs)), Texts({"d3", "b5", "h8", "d8", "g1"}));
    b.pieceCacheValid = 0;
    EXPECT_EQ(PairTexts(pairs, ListWhiteInterposersOfSquare(b, 3, 3, pairs)), Texts({"d3", "b5", "h8", "g1", "d8"}));
    // A knight pinned to the white king is no blocker.
    TChessboard pinned = Position({{"a2", WHITE_KING}, {"h8", BLACK_KING}, {"b3", WHITE_KNIGHT}, {"e6", BLACK_BISHOP}});
    EXPECT_EQ(PairTexts(pairs, ListWhiteInterposersOfSquare(pinned, 3, 3, pairs)), Texts({"b3"}));
    EXPECT_EQ(PairTexts(pairs, ListWhiteBlockersOfSquare(pinned, 3, 3, pairs)), Texts({}));
}
