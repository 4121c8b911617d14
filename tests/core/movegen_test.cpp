// Generation order of the per-piece generators, castling, en passant and promotions.
#include <gtest/gtest.h>

#include "core/movegen.h"
#include "core/interposers.h"
#include "parallel/position_with_context.h"
#include "position_test_util.h"
#include "core/white_king_moves.h"

namespace {

std::vector<std::string> WhiteMoves(const TChessboard& b, const char* square) {
    TMove moves[64];
    return MoveTexts(moves, GenerateWhitePieceMoves(b, Sq(square), moves));
}

std::vector<std::string> BlackMoves(const TChessboard& b, const char* square) {
    TMove moves[64];
    return MoveTexts(moves, GenerateBlackPieceMoves(b, Sq(square), moves));
}

// The child of `parent` after a pawn's double step (board only: the squares, last move
// and plies), linked to the parent.
TChessboard AfterDoubleStep(const TChessboard& parent, const char* from, const char* to) {
    TChessboard child = parent;
    child.squares[Sq(to)] = child.squares[Sq(from)];
    child.squares[Sq(from)] = 0;
    child.InitFromSquares(false);
    child.parent = const_cast<TChessboard*>(&parent);
    child.lastMove = {Sq(from), Sq(to), 0, 0};
    child.pliesLeft = uint16_t(parent.pliesLeft - 1);
    return child;
}

}  // namespace

TEST(MoveGeneration, OrderPerPieceKind) {
    struct TCase {
        const char* name;
        std::initializer_list<std::pair<const char*, uint8_t>> pieces;
        const char* square;
        bool white;
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {"rook: up, down, right, left; stops at pieces, takes Black's",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d4", WHITE_ROOK}, {"d6", BLACK_KNIGHT}, {"f4", WHITE_PAWN}},
         "d4", true, Texts({"d4d5", "d4d6", "d4d3", "d4d2", "d4d1", "d4e4", "d4c4", "d4b4", "d4a4"})},
        {"bishop: up-right, up-left, down-right, down-left",
         {{"a8", WHITE_KING}, {"h1", BLACK_KING}, {"c3", WHITE_BISHOP}, {"e5", BLACK_PAWN}, {"b2", WHITE_PAWN}},
         "c3", true, Texts({"c3d4", "c3e5", "c3b4", "c3a5", "c3d2", "c3e1"})},
        {"queen: straight moves before diagonal moves",
         {{"h8", WHITE_KING}, {"f8", BLACK_KING}, {"a1", WHITE_QUEEN}, {"a3", WHITE_PAWN}, {"c1", BLACK_ROOK},
          {"c3", BLACK_PAWN}},
         "a1", true, Texts({"a1a2", "a1b1", "a1c1", "a1b2", "a1c3"})},
        {"knight: offsets -17, +15, -10, +6, -15, +17, -6, +10",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d4", WHITE_KNIGHT}, {"f5", WHITE_PAWN}, {"c6", BLACK_PAWN}},
         "d4", true, Texts({"d4c2", "d4c6", "d4b3", "d4b5", "d4e2", "d4e6", "d4f3"})},
        {"black knight in the corner", {{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"h8", BLACK_KNIGHT}}, "h8", false,
         Texts({"h8g6", "h8f7"})},
        {"rook on h1 does not wrap to the next rank",
         {{"a8", WHITE_KING}, {"c8", BLACK_KING}, {"h1", WHITE_ROOK}, {"h2", WHITE_PAWN}, {"g1", WHITE_KNIGHT}}, "h1",
         true, Texts({})},
        {"king steps: down, down-left, down-right, up, up-left, up-right, left, right",
         {{"e4", WHITE_KING}, {"a8", BLACK_KING}, {"d3", WHITE_PAWN}, {"f5", BLACK_PAWN}}, "e4", true,
         Texts({"e4e3", "e4f3", "e4e5", "e4d5", "e4f5", "e4d4", "e4f4"})},
        {"black king steps, attacked squares included",
         {{"a1", WHITE_KING}, {"d5", BLACK_KING}, {"d1", WHITE_ROOK}}, "d5", false,
         Texts({"d5d4", "d5c4", "d5e4", "d5d6", "d5c6", "d5e6", "d5c5", "d5e5"})},
        {"pawn on the 7th: push, left capture, right capture, each queen, rook, bishop, knight",
         {{"a1", WHITE_KING}, {"h1", BLACK_KING}, {"e7", WHITE_PAWN}, {"d8", BLACK_ROOK}, {"f8", BLACK_KNIGHT}}, "e7",
         true,
         Texts({"e7e8q", "e7e8r", "e7e8b", "e7e8n", "e7d8q", "e7d8r", "e7d8b", "e7d8n", "e7f8q", "e7f8r", "e7f8b",
                "e7f8n"})},
        {"pawn on the 2nd: push and double step, captures left then right",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e2", WHITE_PAWN}, {"d3", BLACK_PAWN}, {"f3", BLACK_KNIGHT}}, "e2",
         true, Texts({"e2e3", "e2e4", "e2d3", "e2f3"})},
        {"double step blocked: single push only",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e2", WHITE_PAWN}, {"e4", BLACK_PAWN}}, "e2", true,
         Texts({"e2e3"})},
        {"blocked pawn: no push, no capture of its own pieces",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e2", WHITE_PAWN}, {"e3", BLACK_PAWN}, {"d3", WHITE_KNIGHT}},
         "e2", true, Texts({})},
        {"black pawn: push down, double step from the 7th, captures toward file - 1 first",
         {{"a1", WHITE_KING}, {"h1", BLACK_KING}, {"d7", BLACK_PAWN}, {"c6", WHITE_PAWN}, {"e6", WHITE_ROOK}}, "d7",
         false, Texts({"d7d6", "d7d5", "d7c6", "d7e6"})},
        {"black pawn on the 2nd promotes queen, rook, bishop, knight",
         {{"a8", WHITE_KING}, {"h8", BLACK_KING}, {"b2", BLACK_PAWN}, {"a1", WHITE_ROOK}}, "b2", false,
         Texts({"b2b1q", "b2b1r", "b2b1b", "b2b1n", "b2a1q", "b2a1r", "b2a1b", "b2a1n"})},
        {"a pawn barred from advancing is still dispatched (its push is refused when made)",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d5", MARKED_BLACK_PAWN}, {"e4", WHITE_PAWN}}, "d5", false,
         Texts({"d5d4", "d5e4"})},
        {"empty square", {{"a1", WHITE_KING}, {"h8", BLACK_KING}}, "d4", true, Texts({})},
        {"the other side's piece", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d4", BLACK_ROOK}}, "d4", true,
         Texts({})},
    };
    for (const TCase& c : cases) {
        TChessboard b = Position(c.pieces, c.white);
        EXPECT_EQ(c.white ? WhiteMoves(b, c.square) : BlackMoves(b, c.square), c.expected) << c.name;
    }
}

TEST(MoveGeneration, WhitePawnInCheckGivesItsEvasionsOnly) {
    // Black rook a4 checks the king on h4; the pawns on c2 and g2 can block by their
    // double steps, the pawn on b3 can take the rook or block.
    TChessboard b = Position({{"h4", WHITE_KING}, {"h8", BLACK_KING}, {"a4", BLACK_ROOK}, {"c2", WHITE_PAWN},
                              {"b3", WHITE_PAWN}, {"g2", WHITE_PAWN}});
    ASSERT_EQ(b.whiteKingChecker, Sq("a4"));
    EXPECT_EQ(WhiteMoves(b, "c2"), Texts({"c2c4"}));
    EXPECT_EQ(WhiteMoves(b, "b3"), Texts({"b3a4", "b3b4"}));
    EXPECT_EQ(WhiteMoves(b, "g2"), Texts({"g2g4"}));
    // A pinned pawn does not block; double check leaves nothing.
    TChessboard pinned = Position({{"h4", WHITE_KING}, {"h8", BLACK_KING}, {"a4", BLACK_ROOK}, {"f2", WHITE_PAWN},
                                   {"e1", BLACK_BISHOP}, {"b1", WHITE_ROOK}});
    EXPECT_EQ(WhiteMoves(pinned, "f2"), Texts({}));
    TChessboard twice = Position({{"h4", WHITE_KING}, {"h8", BLACK_KING}, {"a4", BLACK_ROOK}, {"c2", WHITE_PAWN},
                                  {"f3", BLACK_KNIGHT}, {"g2", WHITE_PAWN}});
    ASSERT_EQ(twice.whiteKingChecker, MANY_CHECKERS);
    EXPECT_EQ(WhiteMoves(twice, "c2"), Texts({}));
}

TEST(MoveGeneration, EnPassantOnlyRightAfterTheDoubleStep) {
    TChessboard parent = Position({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", WHITE_PAWN}, {"d7", BLACK_PAWN},
                                   {"f7", BLACK_PAWN}},
                                  false);
    TChessboard child = AfterDoubleStep(parent, "d7", "d5");
    EXPECT_EQ(WhiteMoves(child, "e5"), Texts({"e5e6", "e5d6"}));
    // The same squares without a parent: no en passant.
    TChessboard orphan = child;
    orphan.parent = nullptr;
    EXPECT_EQ(WhiteMoves(orphan, "e5"), Texts({"e5e6"}));
    // A double step of the other pawn: only that one can be taken.
    TChessboard other = AfterDoubleStep(parent, "f7", "f5");
    EXPECT_EQ(WhiteMoves(other, "e5"), Texts({"e5e6", "e5f6"}));

    // Black takes en passant after White's double step; capture toward file - 1 first.
    TChessboard whiteParent = Position({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"c2", WHITE_PAWN},
                                        {"d4", BLACK_PAWN}, {"c3", WHITE_KNIGHT}});
    whiteParent.squares[Sq("c3")] = 0;
    whiteParent.InitFromSquares(false);
    TChessboard afterC4 = AfterDoubleStep(whiteParent, "c2", "c4");
    EXPECT_EQ(BlackMoves(afterC4, "d4"), Texts({"d4d3", "d4c3"}));
}

TEST(MoveGeneration, PawnMovesOffBlackKingLines) {
    TMove moves[16];
    // On the black king's file in front of a white rook: captures only.
    TChessboard onFile = Position({{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"e1", WHITE_ROOK}, {"e4", WHITE_PAWN},
                                   {"d5", BLACK_PAWN}, {"f5", BLACK_KNIGHT}});
    EXPECT_EQ(MoveTexts(moves, GenerateWhitePawnMovesOffBlackKingLines(onFile, 4, 3, moves)),
              Texts({"e4d5", "e4f5"}));
    // On the king's diagonal: the push, not the capture along the diagonal.
    TChessboard onDiagonal = Position({{"a8", WHITE_KING}, {"h8", BLACK_KING}, {"b2", WHITE_BISHOP},
                                       {"d4", WHITE_PAWN}, {"e5", BLACK_KNIGHT}, {"c5", BLACK_PAWN}});
    EXPECT_EQ(MoveTexts(moves, GenerateWhitePawnMovesOffBlackKingLines(onDiagonal, 3, 3, moves)),
              Texts({"d4d5", "d4c5"}));
}

TEST(MoveGeneration, Castling) {
    const std::initializer_list<std::pair<const char*, uint8_t>> home = {
        {"e1", WHITE_KING}, {"a1", WHITE_ROOK}, {"h1", WHITE_ROOK}, {"e8", BLACK_KING}, {"a8", BLACK_ROOK},
        {"h8", BLACK_ROOK}};
    TChessboard b = Position(home);
    EXPECT_EQ(WhiteMoves(b, "e1"), Texts({"e1e2", "e1d2", "e1f2", "e1d1", "e1f1", "e1g1", "e1c1"}));
    EXPECT_EQ(BlackMoves(b, "e8"), Texts({"e8e7", "e8d7", "e8f7", "e8d8", "e8f8", "e8g8", "e8c8"}));

    struct TCase {
        const char* name;
        const char* extraSquare;
        uint8_t extraCode;
        std::vector<std::string> castlings;
    };
    const TCase cases[] = {
        {"f1 attacked", "f4", BLACK_ROOK, Texts({"e1c1"})},
        {"g1 attacked", "g5", BLACK_ROOK, Texts({"e1c1"})},
        {"d1 attacked", "d5", BLACK_ROOK, Texts({"e1g1"})},
        {"b1 attacked does not matter", "b5", BLACK_ROOK, Texts({"e1g1", "e1c1"})},
        {"b1 occupied", "b1", WHITE_KNIGHT, Texts({"e1g1"})},
        {"in check", "e5", BLACK_ROOK, Texts({})},
    };
    for (const TCase& c : cases) {
        TChessboard p = Position(home);
        p.squares[Sq(c.extraSquare)] = c.extraCode;
        p.InitFromSquares(true);
        TMove moves[32];
        uint8_t n = GenerateWhiteKingMoves(p, 4, 0, moves);
        std::vector<std::string> castlings;
        for (TMove m : std::vector<TMove>(moves, moves + n))
            if (m.to == m.from + 2 || m.to + 2 == m.from) castlings.push_back(MoveText(m));
        EXPECT_EQ(castlings, c.castlings) << c.name;
    }

    // A rook that left h1 and came back within the line: no short castling.
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    for (auto& [sq, code] : home) root.squares[Sq(sq)] = code;
    root.InitFromSquares(true);
    root.pliesLeft = 9;
    TChessboard a = root, c = root, d = root;
    a.parent = &root, a.lastMove = {Sq("h1"), Sq("h2"), 0, 0};
    c.parent = &a, c.lastMove = {Sq("b8"), Sq("a8"), 0, 0};
    d.parent = &c, d.lastMove = {Sq("h2"), Sq("h1"), 0, 0};
    EXPECT_EQ(WhiteMoves(d, "e1"), Texts({"e1e2", "e1d2", "e1f2", "e1d1", "e1f1", "e1c1"}));
    EXPECT_EQ(BlackMoves(d, "e8"), Texts({"e8e7", "e8d7", "e8f7", "e8d8", "e8f8", "e8g8"}));
    // The root position of the run decides as well: without the a1 rook there, no long castling.
    root.squares[Sq("a1")] = 0;
    TChessboard e = d;
    e.lastMove = {Sq("g7"), Sq("g6"), 0, 0};
    c.lastMove = {Sq("g8"), Sq("g7"), 0, 0};
    a.lastMove = {Sq("g2"), Sq("g3"), 0, 0};
    EXPECT_EQ(WhiteMoves(e, "e1"), Texts({"e1e2", "e1d2", "e1f2", "e1d1", "e1f1", "e1g1"}));
}
