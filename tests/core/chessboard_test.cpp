#include <gtest/gtest.h>

#include <cstring>

#include "board_builder.h"
#include "core/chess_exception.h"
#include "parallel/position_with_context.h"

TEST(Chessboard, DefaultRecord) {
    TChessboard b;
    EXPECT_EQ(b.stateFlags, 0x0004);
    EXPECT_EQ(b.pass, 1);
    EXPECT_EQ(b.whiteKingFile, -1);
    EXPECT_EQ(b.blackKingRank, -1);
    EXPECT_EQ(b.dlfuSquares[7], 255);
    EXPECT_EQ(b.parent, nullptr);
    EXPECT_EQ(b.context, nullptr);
    for (uint8_t s : b.squares) EXPECT_EQ(s, 0);
}

TEST(Chessboard, OwnContextPointsBack) {
    TChessboard b(true);
    ASSERT_NE(b.context, nullptr);
    EXPECT_EQ(b.context->m_SearchData.m_pRootPos, &b);
    EXPECT_EQ(b.context->m_SearchData.m_pOwnerPos, &b);
    FreeSearchContext(&b);
    EXPECT_EQ(b.context, nullptr);
    FreeSearchContext(&b);  // no context: nothing happens
}

struct TSetUpCase {
    const char* name;
    std::initializer_list<std::pair<const char*, uint8_t>> pieces;
    const char* message;  // null: accepted
};

TEST(Chessboard, InitFromSquaresMessages) {
    const TSetUpCase cases[] = {
        {"legal", {{"e1", WHITE_KING}, {"e8", BLACK_KING}}, nullptr},
        {"white pawn on rank 8", {{"a8", WHITE_PAWN}, {"e1", WHITE_KING}, {"e8", BLACK_KING}},
         "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"black pawn on rank 1", {{"h1", BLACK_PAWN}, {"e1", WHITE_KING}, {"e8", BLACK_KING}},
         "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"marked black pawn on rank 1", {{"h1", MARKED_BLACK_PAWN}, {"e1", WHITE_KING}, {"e8", BLACK_KING}},
         "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        // The pawn test comes first in the scan, before the king count.
        {"pawn on a8 and a king missing", {{"a8", WHITE_PAWN}, {"e1", WHITE_KING}},
         "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"one king", {{"e1", WHITE_KING}}, "Illegal number of kings."},
        {"two white kings", {{"e1", WHITE_KING}, {"a1", WHITE_KING}, {"e8", BLACK_KING}}, "Illegal number of kings."},
        {"empty board", {}, "Illegal number of kings."},
        {"both kings attacked",
         {{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e4", WHITE_ROOK}, {"c3", BLACK_BISHOP}},
         "Both kings attacked."},
        {"double check of one king is legal",
         {{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e4", WHITE_ROOK}, {"d6", WHITE_KNIGHT}}, nullptr},
    };
    for (const auto& c : cases) {
        TChessboard b = BoardWith(c.pieces);
        TChessboard twin = b;
        bool threw = false;
        try {
            EXPECT_TRUE(b.InitFromSquares(true));
        } catch (const ChessException& e) {
            threw = true;
            ASSERT_NE(c.message, nullptr) << c.name << ": " << e.GetText();
            EXPECT_STREQ(e.GetText(), c.message) << c.name;
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        EXPECT_EQ(threw, c.message != nullptr) << c.name;
        EXPECT_EQ(twin.InitFromSquaresNoThrow(true), c.message == nullptr) << c.name;
    }
}

TEST(Chessboard, CheckerFields) {
    TChessboard quiet = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a2", WHITE_ROOK}});
    quiet.InitFromSquares(true);
    EXPECT_EQ(quiet.whiteKingChecker, NO_SQUARE);
    EXPECT_EQ(quiet.blackKingChecker, NO_SQUARE);

    TChessboard single = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e4", WHITE_ROOK}});
    single.InitFromSquares(true);
    EXPECT_EQ(single.blackKingChecker, Sq("e4"));
    EXPECT_EQ(single.whiteKingChecker, NO_SQUARE);

    TChessboard twice = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e4", WHITE_ROOK}, {"d6", WHITE_KNIGHT}});
    twice.InitFromSquares(true);
    EXPECT_EQ(twice.blackKingChecker, MANY_CHECKERS);

    // A black pawn checks diagonally downward; a marked pawn checks alike.
    for (uint8_t pawn : {BLACK_PAWN, MARKED_BLACK_PAWN}) {
        TChessboard b = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"f2", pawn}});
        b.InitFromSquares(true);
        EXPECT_EQ(b.whiteKingChecker, Sq("f2"));
        EXPECT_EQ(b.blackPawns, 1);
    }
    // A blocked slider does not check.
    TChessboard blocked = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"e4", WHITE_ROOK}, {"e6", BLACK_KNIGHT}});
    blocked.InitFromSquares(true);
    EXPECT_EQ(blocked.blackKingChecker, NO_SQUARE);
}

TEST(Chessboard, CollectAttackersListsAllButTheKing) {
    TChessboard b = BoardWith({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"a3", WHITE_BISHOP}});
    b.InitFromSquares(true);
    uint8_t pairs[32];
    uint64_t count = 0;
    // d2: next to the white king only.
    EXPECT_EQ(CollectWhiteAttackersOfSquare(b, 3, 1, pairs, &count), Sq("e1"));
    EXPECT_EQ(count, 0u);
    // e2... f2 is next to the king; d1: next to the king and not on the bishop's diagonal.
    // c1 is attacked by the bishop (a3-c1) and not next to the king (e1): one attacker.
    count = 0;
    EXPECT_EQ(CollectWhiteAttackersOfSquare(b, 2, 0, pairs, &count), Sq("a3"));
    // b2 is not next to e1: the bishop alone. Now d6 via the bishop: a3-b4-c5-d6.
    count = 0;
    EXPECT_EQ(CollectWhiteAttackersOfSquare(b, 3, 5, pairs, &count), Sq("a3"));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(pairs[0], 0);
    EXPECT_EQ(pairs[1], 2);
    // f2 (next to the king) is not on the bishop's diagonal; put a knight on d3 to attack f2.
    TChessboard k = BoardWith({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"d3", WHITE_KNIGHT}});
    k.InitFromSquares(true);
    count = 0;
    EXPECT_EQ(CollectWhiteAttackersOfSquare(k, 5, 1, pairs, &count), MANY_CHECKERS);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(pairs[0], 3);
    EXPECT_EQ(pairs[1], 2);
}

TEST(Chessboard, PieceOnTheTargetSquareDoesNotBlock) {
    TChessboard b = BoardWith({{"e1", WHITE_KING}, {"h8", BLACK_KING}, {"a1", WHITE_ROOK}, {"c1", BLACK_KNIGHT}});
    b.InitFromSquares(true);
    EXPECT_EQ(CollectWhiteAttackersOfSquare(b, 2, 0), Sq("a1"));  // c1 itself
    EXPECT_EQ(CollectWhiteAttackersOfSquare(b, 3, 0), Sq("e1"));  // d1: blocked by c1, king next to it
}

TEST(Chessboard, WhiteOfficerCache) {
    TChessboard diffColours = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a1", WHITE_BISHOP}, {"h1", WHITE_BISHOP}});
    diffColours.InitFromSquares(true);
    EXPECT_EQ(diffColours.pieceCacheValid, 1);
    EXPECT_EQ(diffColours.whiteBishopSquares[0], Sq("a1"));
    EXPECT_EQ(diffColours.whiteBishopSquares[1], Sq("h1"));

    TChessboard sameColour = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a1", WHITE_BISHOP}, {"h8", WHITE_BISHOP}});
    sameColour.InitFromSquares(true);
    EXPECT_EQ(sameColour.pieceCacheValid, 0);
    EXPECT_EQ(sameColour.whiteBishops, 2);

    TChessboard threeRooks = BoardWith(
        {{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a2", WHITE_ROOK}, {"b2", WHITE_ROOK}, {"c2", WHITE_ROOK}});
    threeRooks.InitFromSquares(true);
    EXPECT_EQ(threeRooks.pieceCacheValid, 0);
    EXPECT_EQ(threeRooks.whiteRooks, 3);

    TChessboard twoQueens = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a2", WHITE_QUEEN}, {"b3", WHITE_QUEEN}});
    twoQueens.InitFromSquares(true);
    EXPECT_EQ(twoQueens.pieceCacheValid, 0);

    TChessboard b = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a2", WHITE_ROOK}, {"b2", WHITE_ROOK},
                               {"c3", WHITE_KNIGHT}, {"d4", WHITE_QUEEN}});
    b.InitFromSquares(true);
    EXPECT_EQ(b.pieceCacheValid, 1);
    EXPECT_EQ(b.whiteRookSquares[0], Sq("a2"));
    EXPECT_EQ(b.whiteRookSquares[1], Sq("b2"));
    EXPECT_EQ(b.whiteKnightSquares[0], Sq("c3"));
    EXPECT_EQ(b.whiteQueenSquare, Sq("d4"));
    // A third rook put on later does not clear the cache.
    PutPieceOnSquare(b, Sq("h2"), WHITE_ROOK);
    EXPECT_EQ(b.pieceCacheValid, 1);
    EXPECT_EQ(b.whiteRooks, 3);
    EXPECT_EQ(b.whiteRookSquares[1], Sq("b2"));
}

TEST(Chessboard, BlackKingEdgeDistance) {
    const std::pair<const char*, int> cases[] = {{"d5", 3}, {"b7", 1}, {"h4", 0}, {"e4", 3}, {"c6", 2}, {"a8", 0}};
    for (auto [square, distance] : cases) {
        TChessboard b = BoardWith({{"a1", WHITE_KING}, {square, BLACK_KING}});
        b.stateFlags = 0xFFFF;
        b.InitFromSquares(true);
        EXPECT_EQ(b.GetBlackKingEdgeDistance(), distance) << square;
        EXPECT_EQ(b.stateFlags & ~STATE_EDGE_DISTANCE_MASK, 0xFFFF & ~STATE_EDGE_DISTANCE_MASK);
    }
}

TEST(Chessboard, SetUpKeepsOneColourModeAndClearsCaptureCounts) {
    TChessboard b = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}});
    b.playFlags = 0xFF;
    b.Heur = 0x1234;
    b.selectionFlags = 0x55;
    b.HeurParams = 77;
    b.InitFromSquares(false);
    EXPECT_EQ(b.playFlags & 0x3C, 0);
    EXPECT_EQ(b.playFlags & 0x03, 0x03);
    EXPECT_EQ(b.Heur, 0x1234u);
    b.InitFromSquares(true);
    EXPECT_EQ(b.Heur, 0u);
    EXPECT_EQ(b.selectionFlags, 0);
    EXPECT_EQ(b.HeurParams, 77u);
}

TEST(Chessboard, UpdateCheckersRefusesBothKingsAttacked) {
    TChessboard b = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}});
    b.InitFromSquares(true);
    b.squares[Sq("e4")] = WHITE_ROOK;
    b.whiteRooks = 1;
    EXPECT_TRUE(b.UpdateCheckers());
    EXPECT_EQ(b.blackKingChecker, Sq("e4"));
    b.squares[Sq("c3")] = BLACK_BISHOP;
    b.blackBishops = 1;
    uint16_t before = b.stateFlags;
    EXPECT_FALSE(b.UpdateCheckers());
    EXPECT_EQ(b.stateFlags, before);
}

TEST(Chessboard, TemporaryChangesRestoreTheRecord) {
    TChessboard b = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a1", WHITE_ROOK}, {"h1", WHITE_ROOK},
                               {"c1", WHITE_BISHOP}, {"g2", WHITE_KNIGHT}, {"d1", WHITE_QUEEN}, {"b7", WHITE_PAWN},
                               {"c8", BLACK_ROOK}, {"d5", BLACK_PAWN}, {"e5", BLACK_KNIGHT}, {"g3", BLACK_PAWN}});
    b.InitFromSquares(true);
    const TChessboard original = b;
    struct { const char* from; const char* to; uint8_t kind; } moves[] = {
        {"a1", "a8", 0}, {"h1", "h7", 0}, {"b7", "c8", KIND_KNIGHT}, {"b7", "b8", 0}, {"e1", "f1", 0},
        {"e8", "d8", 0}, {"d1", "d5", 0}, {"g2", "e3", 0}, {"g3", "g2", 0}, {"d5", "d4", 0}, {"c1", "g5", 0}};
    for (const auto& m : moves) {
        {
            CTemporaryMove move(&b, Sq(m.from), Sq(m.to), m.kind);
            EXPECT_EQ(b.squares[Sq(m.from)], 0) << m.from << m.to;
        }
        EXPECT_EQ(std::memcmp(b.squares, original.squares, 64), 0) << m.from << m.to;
        EXPECT_EQ(b.whiteRooks, original.whiteRooks);
        EXPECT_EQ(b.blackPawns, original.blackPawns);
        EXPECT_EQ(b.whiteKnights, original.whiteKnights);
        EXPECT_EQ(b.whiteKingFile, original.whiteKingFile);
        EXPECT_EQ(b.blackKingFile, original.blackKingFile);
    }
    {
        CTemporaryPieceRemoval lift(&b, Sq("a1"));
        EXPECT_EQ(b.whiteRooks, 1);
        EXPECT_EQ(b.whiteRookSquares[0], Sq("h1"));
        EXPECT_EQ(b.squares[Sq("a1")], 0);
    }
    EXPECT_EQ(b.whiteRooks, 2);
    EXPECT_EQ(b.squares[Sq("a1")], WHITE_ROOK);
    {
        CTemporaryMove promote(&b, Sq("b7"), Sq("b8"), 0);
        EXPECT_EQ(b.squares[Sq("b8")], WHITE_QUEEN);
        EXPECT_EQ(b.whiteQueens, 2);
        EXPECT_EQ(b.whitePawns, 0);
    }
    EXPECT_EQ(b.whiteQueens, 1);
    EXPECT_EQ(b.whitePawns, 1);
}

TEST(Chessboard, NullMoves) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    root.squares[Sq("e1")] = WHITE_KING;
    root.squares[Sq("e8")] = BLACK_KING;
    root.squares[Sq("e4")] = WHITE_ROOK;
    root.InitFromSquares(true);
    root.pliesLeft = 4;  // Black to move, in check
    root.context->m_SearchData.m_aRepetitionMark[3] = 9;

    TChessboard* child = CopyToChildSlot(&root);
    EXPECT_EQ(child, &root.context->m_pPlySlots[4]);
    EXPECT_EQ(child->parent, &root);
    TChessboard before = *child;
    EXPECT_FALSE(child->MakeBlackNullMove());
    EXPECT_EQ(std::memcmp(child, &before, sizeof before), 0);

    root.squares[Sq("e4")] = 0;
    root.InitFromSquares(true);
    root.pliesLeft = 4;
    child = CopyToChildSlot(&root);
    // The passing side's opponent gets its checker field back from the position before.
    child->whiteKingChecker = 7;
    EXPECT_TRUE(child->MakeBlackNullMove());
    EXPECT_EQ(child->whiteKingChecker, NO_SQUARE);
    EXPECT_EQ(child->pliesLeft, 3);
    EXPECT_EQ(child->lastMove.from, Sq("e8"));
    EXPECT_EQ(child->lastMove.to, Sq("e8"));
    EXPECT_EQ(root.context->m_SearchData.m_aRepetitionMark[3], 0);

    // White in check may not pass with the guarded pass; the plain one does not test.
    root.squares[Sq("e4")] = BLACK_ROOK;
    root.InitFromSquares(true);
    root.pliesLeft = 5;
    child = CopyToChildSlot(&root);
    before = *child;
    EXPECT_FALSE(child->TryMakeWhiteNullMove());
    EXPECT_EQ(std::memcmp(child, &before, sizeof before), 0);
    child->blackKingChecker = 7;
    EXPECT_TRUE(child->MakeWhiteNullMove());
    EXPECT_EQ(child->blackKingChecker, NO_SQUARE);
    EXPECT_EQ(child->whiteKingChecker, Sq("e4"));
    EXPECT_EQ(child->lastMove.from, Sq("e1"));
    EXPECT_EQ(child->pliesLeft, 4);
}

TEST(Chessboard, ScratchSlotOverride) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    TSearchContext& c = *root.context;
    EXPECT_EQ(c.GetChildSlot(7), &c.m_pPlySlots[7]);
    c.m_SearchData.m_nScratchSlot = 5;
    EXPECT_EQ(c.GetChildSlot(5), &c.m_pScratchSlots[5]);
    EXPECT_EQ(c.GetChildSlot(3), &c.m_pScratchSlots[5]);
    EXPECT_EQ(c.GetChildSlot(6), &c.m_pPlySlots[6]);
}

TEST(Chessboard, PromotionBookkeeping) {
    auto make = [](std::initializer_list<std::pair<const char*, uint8_t>> extra) {
        TChessboard b = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a7", WHITE_PAWN}, {"b7", WHITE_PAWN}});
        for (auto [sq, code] : extra) b.squares[Sq(sq)] = code;
        b.InitFromSquares(true);
        return b;
    };
    // Second bishop on the other colour fills the cache; on the same colour clears it.
    TChessboard other = make({{"c1", WHITE_BISHOP}});  // c1 dark, a8 light
    other.UpdateCountersOnWhitePromotion({Sq("a7"), Sq("a8"), KIND_BISHOP, 0});
    EXPECT_EQ(other.pieceCacheValid, 1);
    EXPECT_EQ(other.whiteBishopSquares[1], Sq("a8"));
    EXPECT_EQ(other.whiteBishops, 2);
    EXPECT_EQ(other.whitePawns, 1);
    TChessboard same = make({{"d1", WHITE_BISHOP}});  // d1 light
    same.UpdateCountersOnWhitePromotion({Sq("a7"), Sq("a8"), KIND_BISHOP, 0});
    EXPECT_EQ(same.pieceCacheValid, 0);
    EXPECT_EQ(same.whiteBishops, 2);

    TChessboard rooks = make({{"c1", WHITE_ROOK}, {"d2", WHITE_ROOK}});
    rooks.UpdateCountersOnWhitePromotion({Sq("a7"), Sq("a8"), KIND_ROOK | 0x80, 0});
    EXPECT_EQ(rooks.pieceCacheValid, 0);
    EXPECT_EQ(rooks.whiteRooks, 3);

    TChessboard queens = make({{"c1", WHITE_QUEEN}});
    queens.UpdateCountersOnWhitePromotion({Sq("a7"), Sq("a8"), KIND_QUEEN, 0});
    EXPECT_EQ(queens.pieceCacheValid, 0);
    EXPECT_EQ(queens.whiteQueens, 2);

    TChessboard knight = make({});
    knight.UpdateCountersOnWhitePromotion({Sq("b7"), Sq("b8"), KIND_KNIGHT, 0});
    EXPECT_EQ(knight.pieceCacheValid, 1);
    EXPECT_EQ(knight.whiteKnightSquares[0], Sq("b8"));

    TChessboard black = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a2", BLACK_PAWN}});
    black.InitFromSquares(true);
    black.UpdateCountersOnBlackPromotion({Sq("a2"), Sq("a1"), KIND_KNIGHT, 0});
    EXPECT_EQ(black.blackPawns, 0);
    EXPECT_EQ(black.blackKnights, 1);
}
