#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board_builder.h"
#include "core/attack_routes.h"
#include "core/move_text.h"
#include "core/common_neighbours.h"
#include "parallel/position_with_context.h"
#include "position_corpus.h"
#include "core/promotion_reach.h"

namespace {

TChessboard FromFen(const char* fen) {
    TChessboard b;
    EXPECT_TRUE(b.SetFromFEN(fen, nullptr, nullptr)) << fen;
    return b;
}

// The routes as "from-to" texts (promotion letter behind), in list order.
std::vector<std::string> Routes(TChessboard& b, const char* target) {
    TMove out[MAX_ATTACK_ROUTE_MOVES];
    uint8_t n = ListWhiteMovesAttackingSquare(b, int8_t(FileOf(Sq(target))), int8_t(RankOf(Sq(target))), out);
    std::vector<std::string> texts;
    for (uint8_t i = 0; i < n; ++i) {
        char text[8];
        MoveToTextOnBoard(out[i], text, nullptr);
        texts.push_back(text);
    }
    bool any = CanWhiteAttackSquareInOneMove(b, int8_t(FileOf(Sq(target))), int8_t(RankOf(Sq(target))));
    EXPECT_EQ(any, n > 0) << target;
    return texts;
}

bool Has(const std::vector<std::string>& routes, const char* move) {
    return std::find(routes.begin(), routes.end(), move) != routes.end();
}

// White's pieces attack (or defend) the square after the move is made on the bare squares.
bool AttackedAfter(const TChessboard& b, TMove m, uint8_t target) {
    TChessboard after = b;
    uint8_t piece = after.squares[m.from];
    after.squares[m.to] = (m.kind & MOVE_KIND_MASK) ? uint8_t(COLOR_WHITE | (m.kind & MOVE_KIND_MASK)) : piece;
    after.squares[m.from] = 0;
    after.InitFromSquaresNoThrow(false);
    after.pieceCacheValid = 0;
    return CollectWhiteAttackersOfSquare(after, int8_t(FileOf(target)), int8_t(RankOf(target))) != NO_SQUARE;
}

}  // namespace

TEST(AttackRoutes, SlidersAlreadyOnTheLine) {
    // A rook attacking e6 along a clear file has no route of its own; a bishop attacking it
    // along a diagonal has: every square toward it and e6 itself, none behind it.
    TChessboard rook = FromFen("k7/8/8/8/8/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(Routes(rook, "e6").empty());

    TChessboard bishop = FromFen("k7/8/8/8/8/8/8/K1B5 w - - 0 1");
    std::vector<std::string> b = Routes(bishop, "f4");
    for (const char* m : {"c1-d2", "c1-e3", "c1-f4", "c1-g5", "c1-h6"}) EXPECT_TRUE(Has(b, m)) << m;
    EXPECT_FALSE(Has(b, "c1-b2"));
    // A white piece on the target stops the walk before it; the piece itself is never counted.
    TChessboard blocked = FromFen("k7/8/8/8/5N2/8/8/K1B5 w - - 0 1");
    std::vector<std::string> c = Routes(blocked, "f4");
    EXPECT_TRUE(Has(c, "c1-e3"));
    EXPECT_FALSE(Has(c, "c1-f4"));
    for (const std::string& m : c) EXPECT_NE(m.substr(0, 2), "f4");
}

TEST(AttackRoutes, UncoveredLines) {
    // A bishop on e3 between the rook on e1 and e6: every diagonal step opens the file.
    TChessboard b = FromFen("k7/8/8/8/8/4B3/8/K3R3 w - - 0 1");
    std::vector<std::string> r = Routes(b, "e6");
    for (const char* m : {"e3-d2", "e3-d4", "e3-c5", "e3-f2", "e3-f4", "e3-h6"}) EXPECT_TRUE(Has(r, m)) << m;
    // The same on a rank.
    TChessboard rank = FromFen("k7/8/8/8/8/8/8/K1R1B2n w - - 0 1");
    EXPECT_TRUE(Has(Routes(rank, "h1"), "e1-d2"));
    // A knight in front of a bishop leaves the diagonal; a pinned knight does not.
    TChessboard knight = FromFen("k7/8/8/8/8/2N5/1B6/K7 w - - 0 1");
    std::vector<std::string> n = Routes(knight, "f6");
    EXPECT_TRUE(Has(n, "c3-e4"));
    EXPECT_TRUE(Has(n, "c3-a4"));
    TChessboard pinned = FromFen("k7/8/8/8/8/8/8/K1N1r3 w - - 0 1");
    for (const std::string& m : Routes(pinned, "c5")) EXPECT_NE(m.substr(0, 2), "c1") << m;
}

TEST(AttackRoutes, ShortCastlingUpTheFFile) {
    TPositionWithContext bOwner;
    TChessboard& b = *bOwner;
    ASSERT_TRUE(b.SetFromFEN("k7/8/8/8/8/8/8/4K2R w K - 0 1", nullptr, nullptr));
    EXPECT_TRUE(Has(Routes(b, "f5"), "e1-g1"));
    EXPECT_TRUE(Has(Routes(b, "a1"), "e1-g1"));  // along the first rank, past e1
    TChessboard attacked = b;
    attacked.squares[Sq("g8")] = BLACK_ROOK;
    attacked.InitFromSquares(false);
    EXPECT_FALSE(Has(Routes(attacked, "f5"), "e1-g1"));
    TChessboard check = b;
    check.squares[Sq("e8")] = BLACK_ROOK;
    check.InitFromSquares(false);
    EXPECT_FALSE(Has(Routes(check, "f5"), "e1-g1"));
    TChessboard filled = b;
    filled.squares[Sq("f3")] = BLACK_BISHOP;
    filled.InitFromSquares(false);
    EXPECT_FALSE(Has(Routes(filled, "f5"), "e1-g1"));

    // The rook came to h1 after the root position: no castling.
    TChessboard p = b;
    b.squares[Sq("h1")] = 0, b.squares[Sq("h2")] = WHITE_ROOK;
    EXPECT_FALSE(Has(Routes(p, "f5"), "e1-g1"));
}

TEST(AttackRoutes, PawnsAndPromotions) {
    // A pawn on e7 does not promote onto the target e8; a queen on e8 reaches a4.
    TChessboard b = FromFen("7k/4P3/8/8/8/8/8/K7 w - - 0 1");
    for (const std::string& m : Routes(b, "e8")) EXPECT_NE(m.substr(0, 5), "e7-e8") << m;
    std::vector<std::string> r = Routes(b, "a4");
    EXPECT_TRUE(Has(r, "e7-e8Q"));
    EXPECT_TRUE(Has(r, "e7-e8B"));
    EXPECT_FALSE(Has(r, "e7-e8R"));
    TChessboard closed = FromFen("7k/4P3/2p5/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(Has(Routes(closed, "a4"), "e7-e8Q"));
    EXPECT_TRUE(Has(Routes(b, "d6"), "e7-e8N"));
    // Steps toward the target: single and double steps and captures.
    TChessboard pawns = FromFen("k7/8/8/8/8/3p4/2P5/K7 w - - 0 1");
    std::vector<std::string> p = Routes(pawns, "b5");
    EXPECT_TRUE(Has(p, "c2-c4"));
    EXPECT_TRUE(Has(Routes(pawns, "e4"), "c2-d3"));
}

TEST(AttackRoutes, KingAtDistanceTwo) {
    TChessboard open = FromFen("7k/8/8/8/8/8/8/K7 w - - 0 1");
    std::vector<std::string> r = Routes(open, "c3");
    EXPECT_EQ(r, std::vector<std::string>{"a1-b2"});
    // Every common neighbour of a1 and a3 (a2, b2) covered by a black rook on the second rank.
    TChessboard covered = FromFen("7k/8/8/8/8/8/7r/K7 w - - 0 1");
    for (const std::string& m : Routes(covered, "a3")) EXPECT_NE(m.substr(0, 2), "a1") << m;
    CSmallSquareSet common;
    ListCommonNeighbourSquares(Sq("a1"), Sq("a3"), common);
    EXPECT_EQ(common.m_nCount, 2);
    ListCommonNeighbourSquares(Sq("d4"), Sq("f6"), common);
    ASSERT_EQ(common.m_nCount, 1);
    EXPECT_EQ(common.m_aSquares[0], Sq("e5"));
    ListCommonNeighbourSquares(Sq("d4"), Sq("d6"), common);
    EXPECT_EQ(common.m_nCount, 3);
}

TEST(AttackRoutes, EveryListedMoveAttacksTheTarget) {
    // Whatever route is listed, the position after its move has White attacking the target
    // (moves onto the target itself and castling aside).
    corpus::TPositionCorpus corpus(2, 30, 300, 20261217);
    int checked = 0;
    for (TChessboard* p : corpus.m_vPositions) {
        TChessboard b = *p;
        for (int t = 0; t < 64; t += 3) {
            TMove out[MAX_ATTACK_ROUTE_MOVES];
            uint8_t n = ListWhiteMovesAttackingSquare(b, int8_t(FileOf(uint8_t(t))), int8_t(RankOf(uint8_t(t))), out);
            ASSERT_EQ(std::memcmp(b.squares, p->squares, 64), 0);
            EXPECT_EQ(CanWhiteAttackSquareInOneMove(b, int8_t(FileOf(uint8_t(t))), int8_t(RankOf(uint8_t(t)))), n > 0);
            for (uint8_t i = 0; i < n; ++i) {
                TMove m = out[i];
                bool castling = b.squares[m.from] == WHITE_KING && std::abs(FileOf(m.from) - FileOf(m.to)) == 2;
                if (m.to == t || castling) continue;
                ASSERT_TRUE(AttackedAfter(b, m, uint8_t(t))) << b.GetFEN(false) << " target " << t << " move "
                                                              << int(m.from) << "-" << int(m.to);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(AttackRoutes, PromotionReach) {
    TChessboard b = FromFen("k7/4P3/8/8/8/8/8/K7 w - - 0 1");
    TMove out[2];
    EXPECT_EQ(MakePromotionMoveReaching(b, 4, 6, 4, 7, 4, 2, out), 2);  // down the file over e7
    EXPECT_EQ(out[0].kind, KIND_QUEEN);
    EXPECT_EQ(out[1].kind, KIND_ROOK);
    EXPECT_EQ(MakePromotionMoveReaching(b, 4, 6, 4, 7, 3, 5, out), 1);
    EXPECT_EQ(out[0].kind, KIND_KNIGHT);
    EXPECT_EQ(MakePromotionMoveReaching(b, 4, 6, 4, 7, 1, 4, out), 2);
    EXPECT_EQ(out[1].kind, KIND_BISHOP);
    EXPECT_EQ(MakePromotionMoveReaching(b, 4, 6, 4, 7, 2, 4, out), 0);
    EXPECT_TRUE(CanQueenOrKnightReachWithSquareEmptied(b, 4, 6, 4, 7, 4, 0));
    EXPECT_FALSE(CanQueenOrKnightReachWithSquareEmptied(b, 0, 0, 4, 7, 4, 0));  // e7 still there
}

TEST(AttackRoutes, PawnOrWhiteKingAhead) {
    TChessboard b = BoardWith({{"c5", BLACK_PAWN}, {"h6", WHITE_KING}});
    EXPECT_FALSE(HasPawnOrWhiteKingAhead(b, 0, 1));  // a2: files a and b only
    EXPECT_TRUE(HasPawnOrWhiteKingAhead(b, 1, 1));   // b2: c5 on the next file
    EXPECT_FALSE(HasPawnOrWhiteKingAhead(b, 2, 4));  // c5 itself is not ahead of c5
    EXPECT_TRUE(HasPawnOrWhiteKingAhead(b, 6, 2));   // the white king on h6
    b.squares[Sq("g8")] = WHITE_PAWN;                // beyond the seventh rank: not looked at
    EXPECT_FALSE(HasPawnOrWhiteKingAhead(b, 6, 6));
    TChessboard blackKing = BoardWith({{"e5", BLACK_KING}});
    EXPECT_FALSE(HasPawnOrWhiteKingAhead(blackKing, 4, 2));
}
