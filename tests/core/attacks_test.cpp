// Attack, pin and flight tests.
#include <gtest/gtest.h>

#include <cstring>

#include "core/attacks.h"
#include "position_test_util.h"
#include "core/lines.h"

namespace {

bool WhiteAttacks(const TChessboard& b, const char* square) {
    uint8_t s = Sq(square);
    return IsSquareAttackedByWhite(b, int8_t(FileOf(s)), int8_t(RankOf(s)));
}
bool WhiteAttacksScanning(const TChessboard& b, const char* square) {
    uint8_t s = Sq(square);
    return IsSquareAttackedByWhiteScanningRays(b, int8_t(FileOf(s)), int8_t(RankOf(s)));
}
bool BlackAttacks(const TChessboard& b, const char* square) {
    uint8_t s = Sq(square);
    return IsSquareAttackedByBlack(b, int8_t(FileOf(s)), int8_t(RankOf(s)));
}

}  // namespace

TEST(AttackTests, SquareAttacks) {
    struct TCase {
        const char* name;
        std::initializer_list<std::pair<const char*, uint8_t>> pieces;
        const char* square;
        bool white;     // attacks by White, else by Black
        bool attacked;
    };
    const TCase cases[] = {
        {"a king on the square counts", {{"d4", WHITE_KING}, {"h8", BLACK_KING}}, "d4", true, true},
        {"a rook on the square does not", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d4", WHITE_ROOK}}, "d4", true,
         false},
        {"white pawn attacks diagonally up", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"c3", WHITE_PAWN}}, "d4",
         true, true},
        {"white pawn does not attack straight", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d3", WHITE_PAWN}}, "d4",
         true, false},
        {"black pawn attacks diagonally down", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e5", BLACK_PAWN}}, "d4",
         false, true},
        {"marked black pawn attacks as a pawn",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"e5", MARKED_BLACK_PAWN}}, "d4", false, true},
        {"knight", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"b5", BLACK_KNIGHT}}, "d4", false, true},
        {"white rook hidden behind a white piece (cached)",
         {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d1", WHITE_ROOK}, {"d2", WHITE_KNIGHT}}, "d4", true, false},
        {"queen on the diagonal (cached)", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"g7", WHITE_QUEEN}}, "d4",
         true, true},
        {"the black king blocks White's line", {{"a1", WHITE_KING}, {"d5", BLACK_KING}, {"d8", WHITE_ROOK}}, "d4",
         true, false},
        {"bishop blocked by a pawn", {{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"f6", BLACK_BISHOP}, {"e5", WHITE_PAWN}},
         "d4", false, false},
    };
    for (const TCase& c : cases) {
        TChessboard b = Position(c.pieces);
        if (c.white) {
            EXPECT_EQ(WhiteAttacks(b, c.square), c.attacked) << c.name;
            EXPECT_EQ(WhiteAttacksScanning(b, c.square), c.attacked) << c.name;
        } else {
            EXPECT_EQ(BlackAttacks(b, c.square), c.attacked) << c.name;
        }
    }
}

TEST(AttackTests, KingsBlockLinesUnlessLifted) {
    // White rook a8 checks the black king on d8 and the rook a7 holds the 7th rank: e8
    // behind the king is not attacked while the king stands, but the lifted king has no
    // flight there.
    TChessboard b = Position({{"a1", WHITE_KING}, {"d8", BLACK_KING}, {"a8", WHITE_ROOK}, {"a7", WHITE_ROOK}});
    EXPECT_FALSE(WhiteAttacks(b, "e8"));
    uint8_t before[64];
    std::memcpy(before, b.squares, 64);
    EXPECT_FALSE(BlackKingHasFlightSquare(b, 3, 7));
    EXPECT_EQ(std::memcmp(before, b.squares, 64), 0);
    b.squares[Sq("a8")] = 0;
    b.InitFromSquares(false);
    EXPECT_TRUE(BlackKingHasFlightSquare(b, 3, 7));  // e8 is free once the rook is gone

    // The same for Black's attack behind the white king with the square emptied.
    TChessboard w = Position({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"a1", BLACK_ROOK}});
    EXPECT_FALSE(BlackAttacks(w, "f1"));
    EXPECT_TRUE(IsSquareAttackedByBlackWithSquareEmptied(w, 5, 0, Sq("e1")));
    EXPECT_EQ(w.squares[Sq("e1")], WHITE_KING);
    EXPECT_FALSE(IsSquareAttackedByBlackExceptKingWithSquareEmptied(w, 6, 6, Sq("e1")));
    EXPECT_TRUE(BlackAttacks(w, "g7"));  // the black king
}

TEST(AttackTests, WhiteKingFlightsAndKnightMobility) {
    TChessboard b = Position({{"h1", WHITE_KING}, {"a8", BLACK_KING}, {"a2", BLACK_ROOK}, {"b1", BLACK_ROOK}});
    EXPECT_FALSE(WhiteKingHasFlightSquare(b));
    EXPECT_EQ(b.squares[Sq("h1")], WHITE_KING);
    b.squares[Sq("a2")] = 0;
    b.InitFromSquares(false);
    EXPECT_TRUE(WhiteKingHasFlightSquare(b));

    // A knight pinned to its king cannot move; an unpinned one with free squares can.
    TChessboard k = Position({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", BLACK_KNIGHT}, {"e3", WHITE_ROOK},
                              {"b8", BLACK_KNIGHT}, {"a6", BLACK_PAWN}, {"c6", BLACK_PAWN}, {"d7", BLACK_PAWN}},
                             false);
    EXPECT_FALSE(BlackKnightCanMove(k, 4, 4));
    EXPECT_FALSE(BlackKnightCanMove(k, 1, 7));
    k.squares[Sq("e3")] = 0;
    k.InitFromSquares(false);
    EXPECT_TRUE(BlackKnightCanMove(k, 4, 4));
    TChessboard w = Position({{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"c3", WHITE_KNIGHT}, {"f6", BLACK_BISHOP}});
    EXPECT_FALSE(WhiteKnightCanMove(w, 2, 2));
}

TEST(AttackTests, Pins) {
    // No white rook or queen on the board: a piece on the black king's file is not pinned.
    TChessboard noRook = Position({{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", BLACK_KNIGHT}, {"e2", WHITE_BISHOP}});
    EXPECT_FALSE(IsPinnedToBlackKing(noRook, 4, 4));
    TChessboard rook = Position({{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", BLACK_KNIGHT}, {"e2", WHITE_ROOK}});
    EXPECT_TRUE(IsPinnedToBlackKing(rook, 4, 4));
    TChessboard between = Position(
        {{"a1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", BLACK_KNIGHT}, {"e6", BLACK_PAWN}, {"e2", WHITE_ROOK}});
    EXPECT_FALSE(IsPinnedToBlackKing(between, 4, 4));
    TChessboard diagonal = Position({{"h1", WHITE_KING}, {"a8", BLACK_KING}, {"c6", BLACK_ROOK}, {"f3", WHITE_QUEEN}});
    EXPECT_TRUE(IsPinnedToBlackKing(diagonal, 2, 5));
    TChessboard white = Position({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"e4", WHITE_BISHOP}, {"e8", BLACK_QUEEN}});
    EXPECT_TRUE(IsPinnedToWhiteKing(white, 4, 3));

    // A rook pinned along a file is not reported by IsWhitePiecePinned; a knight there is.
    TChessboard r = Position({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"e4", WHITE_ROOK}, {"e8", BLACK_ROOK}});
    EXPECT_FALSE(IsWhitePiecePinned(r, 4, 3));
    TChessboard n = Position({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"e4", WHITE_KNIGHT}, {"e8", BLACK_ROOK}});
    EXPECT_TRUE(IsWhitePiecePinned(n, 4, 3));
    TChessboard p = Position({{"a1", WHITE_KING}, {"h7", BLACK_KING}, {"c3", WHITE_PAWN}, {"g7", BLACK_BISHOP}});
    EXPECT_TRUE(IsWhitePiecePinned(p, 2, 2));
}

TEST(AttackTests, MoveFreeOfPinRule) {
    // A black piece on a1 with the king on c3: the line ends at a1, free without a walk.
    TChessboard edge = Position({{"h1", WHITE_KING}, {"c3", BLACK_KING}, {"a1", BLACK_KNIGHT}}, false);
    EXPECT_TRUE(IsMoveFreeOfPin<false>(edge, Sq("a1"), Sq("b3")));
    // King on a4 (same edge file): the pin walk decides; a white rook below a1 cannot exist,
    // so a1 stays free, but a2 between a4 and a rook on a1 is pinned.
    TChessboard file = Position({{"h1", WHITE_KING}, {"a4", BLACK_KING}, {"a2", BLACK_KNIGHT}, {"a1", WHITE_ROOK}},
                                false);
    EXPECT_FALSE(IsMoveFreeOfPin<false>(file, Sq("a2"), Sq("c3")));
    // Moving along the pin line keeps the king covered.
    TChessboard line = Position({{"h1", WHITE_KING}, {"e8", BLACK_KING}, {"e5", BLACK_ROOK}, {"e2", WHITE_ROOK}},
                                false);
    EXPECT_TRUE(IsMoveFreeOfPin<false>(line, Sq("e5"), Sq("e2")));
    EXPECT_TRUE(IsMoveFreeOfPin<false>(line, Sq("e5"), Sq("e7")));
    EXPECT_FALSE(IsMoveFreeOfPin<false>(line, Sq("e5"), Sq("a5")));
    // The pin-safe rules of the predicates are the same rule.
    EXPECT_FALSE(IsBlackMovePinSafe(line, Sq("e5"), Sq("a5")));
    TChessboard white = Position({{"d1", WHITE_KING}, {"h8", BLACK_KING}, {"a4", WHITE_BISHOP}});
    EXPECT_TRUE(IsWhiteMovePinSafe(white, Sq("a4"), Sq("b5")));
}

TEST(AttackTests, WhitePieceScreeningCheck) {
    struct TCase {
        const char* name;
        std::initializer_list<std::pair<const char*, uint8_t>> pieces;
        const char* screen;  // the white piece asked about
        bool screening;
    };
    const TCase cases[] = {
        {"knight between king and rook on a file", {{"h3", WHITE_KING}, {"d8", BLACK_KING}, {"d4", WHITE_KNIGHT},
         {"d1", WHITE_ROOK}}, "d4", true},
        {"bishop between king and queen on a file", {{"h3", WHITE_KING}, {"d8", BLACK_KING}, {"d4", WHITE_BISHOP},
         {"d1", WHITE_QUEEN}}, "d4", true},
        {"a rook on the rook's line checks itself", {{"h3", WHITE_KING}, {"d8", BLACK_KING}, {"d4", WHITE_ROOK},
         {"d1", WHITE_ROOK}}, "d4", false},
        {"pawn between king and queen on a diagonal", {{"h3", WHITE_KING}, {"h8", BLACK_KING}, {"e5", WHITE_PAWN},
         {"a1", WHITE_QUEEN}}, "e5", true},
        {"a rook behind on a diagonal checks nothing", {{"h3", WHITE_KING}, {"h8", BLACK_KING},
         {"e5", WHITE_KNIGHT}, {"a1", WHITE_ROOK}}, "e5", false},
        {"a piece between the screen and the king", {{"h3", WHITE_KING}, {"d8", BLACK_KING}, {"d6", BLACK_PAWN},
         {"d4", WHITE_KNIGHT}, {"d1", WHITE_ROOK}}, "d4", false},
        {"a black rook behind", {{"h3", WHITE_KING}, {"d8", BLACK_KING}, {"d4", WHITE_KNIGHT}, {"d1", BLACK_ROOK}},
         "d4", false},
        {"nothing behind", {{"h3", WHITE_KING}, {"d8", BLACK_KING}, {"d4", WHITE_KNIGHT}}, "d4", false},
        {"off the king's lines", {{"h3", WHITE_KING}, {"d8", BLACK_KING}, {"e4", WHITE_KNIGHT}, {"d1", WHITE_ROOK}},
         "e4", false},
        {"edge square on the king's edge line", {{"h3", WHITE_KING}, {"a8", BLACK_KING}, {"a4", WHITE_KNIGHT},
         {"a1", WHITE_ROOK}}, "a4", true},
        {"edge square on the first rank with the king on it", {{"h3", WHITE_KING}, {"a1", BLACK_KING},
         {"d1", WHITE_KNIGHT}, {"h1", WHITE_ROOK}}, "d1", true},
        {"edge square off the king's edge lines: the line leaves the board",
         {{"h3", WHITE_KING}, {"e8", BLACK_KING}, {"a4", WHITE_KNIGHT}, {"b3", WHITE_BISHOP}}, "a4", false},
    };
    for (const TCase& c : cases) {
        TChessboard b = Position(c.pieces);
        const uint8_t s = Sq(c.screen);
        EXPECT_EQ(IsWhitePieceScreeningCheck(b, FileOf(s), RankOf(s), b.squares[s]), c.screening) << c.name;
    }
}

TEST(AttackTests, EnPassantUncoversKing) {
    // Black king a4, black pawn b4 takes c3 en passant: both pawns leave the 4th rank and a
    // white rook on h4 then checks.
    TChessboard b = Position({{"h1", WHITE_KING}, {"a4", BLACK_KING}, {"b4", BLACK_PAWN}, {"c4", WHITE_PAWN},
                              {"h4", WHITE_ROOK}},
                             false);
    TMove ep = {Sq("b4"), Sq("c3"), 0, 0};
    EXPECT_TRUE(DoesBlackMoveUncoverKing(b, ep));
    EXPECT_EQ(b.squares[Sq("b4")], BLACK_PAWN);
    b.squares[Sq("f4")] = WHITE_KNIGHT;
    b.InitFromSquares(false);
    EXPECT_FALSE(DoesBlackMoveUncoverKing(b, ep));
    // The captured pawn on a diagonal between the king and a bishop.
    TChessboard d = Position({{"h1", WHITE_KING}, {"e6", BLACK_KING}, {"b4", BLACK_PAWN}, {"c4", WHITE_PAWN},
                              {"a2", WHITE_BISHOP}},
                             false);
    EXPECT_TRUE(DoesBlackMoveUncoverKing(d, ep));
    EXPECT_TRUE(DoesBlackEnPassantCaptureExposeKing(d, ep));
    // The capturing pawn itself pinned (not along the capture's line).
    TChessboard pin = Position({{"h1", WHITE_KING}, {"b8", BLACK_KING}, {"b4", BLACK_PAWN}, {"c4", WHITE_PAWN},
                                {"b1", WHITE_ROOK}},
                               false);
    EXPECT_TRUE(DoesBlackMoveUncoverKing(pin, ep));
    EXPECT_FALSE(DoesBlackEnPassantCaptureExposeKing(pin, ep));
    // White's mirror: white king h5, pawn e5 takes d6, black rook a5.
    TChessboard w = Position({{"h5", WHITE_KING}, {"a8", BLACK_KING}, {"e5", WHITE_PAWN}, {"d5", BLACK_PAWN},
                              {"a5", BLACK_ROOK}});
    EXPECT_TRUE(DoesWhiteMoveUncoverKing(w, {Sq("e5"), Sq("d6"), 0, 0}));
    EXPECT_EQ(w.squares[Sq("e5")], WHITE_PAWN);
}

TEST(AttackTests, LineHelpers) {
    TChessboard b = Position({{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"d7", BLACK_ROOK}, {"b5", BLACK_QUEEN}});
    EXPECT_FALSE(IsLineClearWithPieceOnSquare(b, 0, 3, 7, 3, WHITE_KNIGHT, Sq("e4")));
    EXPECT_EQ(b.squares[Sq("e4")], 0);
    EXPECT_TRUE(IsLineClearWithPieceOnSquare(b, 0, 3, 7, 3, WHITE_KNIGHT, Sq("e5")));
    EXPECT_EQ(b.squares[Sq("e5")], 0);
    uint8_t list[] = {Sq("a1"), Sq("d7")};
    EXPECT_FALSE(IsBlackRookOrQueenOnAnySquare(b, 1, list));
    EXPECT_TRUE(IsBlackRookOrQueenOnAnySquare(b, 2, list));
    EXPECT_TRUE(IsBlackStraightSliderOnRay(b.squares, 3, 2, 0, 1));
    EXPECT_FALSE(IsBlackDiagonalSliderOnRay(b.squares, 3, 2, 1, 1));
    EXPECT_TRUE(IsBlackDiagonalSliderOnRay(b.squares, 2, 3, -1, 1));
    TChessboard w = Position({{"a1", WHITE_KING}, {"h8", BLACK_KING}, {"f6", WHITE_QUEEN}, {"d2", WHITE_ROOK}});
    EXPECT_EQ(FindWhiteDiagonalSliderOnRay(w, 3, 3, 1, 1), Sq("f6"));
    EXPECT_EQ(FindWhiteDiagonalSliderOnRay(w, 3, 3, -1, -1), NO_SQUARE);  // the king on a1 is no slider
    EXPECT_TRUE(IsWhiteStraightSliderOnRay(w, 3, 3, 0, -1));
    EXPECT_FALSE(IsWhiteStraightSliderOnRay(w, 3, 3, 0, 1));
    EXPECT_TRUE(IsSquareBetween(Sq("d4"), Sq("b2"), Sq("f6")));
    EXPECT_FALSE(IsSquareBetween(Sq("b2"), Sq("b2"), Sq("f6")));
    EXPECT_FALSE(IsSquareBetween(Sq("c3"), Sq("b2"), Sq("c3")));
    EXPECT_FALSE(IsSquareBetween(Sq("d5"), Sq("b2"), Sq("f6")));
    EXPECT_TRUE(IsSquareBetween(Sq("e1"), Sq("h1"), Sq("a1")));
    EXPECT_FALSE(IsSquareBetween(Sq("e2"), Sq("a1"), Sq("b3")));  // no common line
}
