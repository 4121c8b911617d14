// Edge cases of the attack test and static exchange, pins and discovered checks, the
// square and line tests, the zugzwang-triangle reference, pawn and bishop attacks,
// mobility, guards and attackers, and the pin-safe rule.
#include <gtest/gtest.h>

#include "core/attackers.h"
#include "search/attack_predicates.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "search/predicate_test_util.h"
#include "search/square_predicates.h"
#include "search/zugzwang_triangles.h"

using namespace predicates_test;

namespace {

struct TSquareCase {
    const char* fen;
    const char* a;
    const char* b;
    bool expected;
};

}  // namespace

TEST(PieceAttack, ByKindOfPiece) {
    const TSquareCase cases[] = {
        // Own square: line pieces and the king yes, knight and pawn no.
        {"4k3/8/8/8/4K3/8/8/8 w", "e4", "e4", true},
        {"4k3/8/8/8/4B3/8/8/4K3 w", "e4", "e4", true},
        {"4k3/8/8/8/4R3/8/8/4K3 w", "e4", "e4", true},
        {"4k3/8/8/8/4Q3/8/8/4K3 w", "e4", "e4", true},
        {"4k3/8/8/8/4N3/8/8/4K3 w", "e4", "e4", false},
        {"4k3/8/8/8/4P3/8/8/4K3 w", "e4", "e4", false},
        // Pawns: forward diagonals only, by colour.
        {"4k3/8/8/8/4P3/8/8/4K3 w", "d5", "e4", true},
        {"4k3/8/8/8/4P3/8/8/4K3 w", "f5", "e4", true},
        {"4k3/8/8/8/4P3/8/8/4K3 w", "e5", "e4", false},
        {"4k3/8/8/8/4P3/8/8/4K3 w", "d3", "e4", false},
        {"4k3/8/8/4p3/8/8/8/4K3 w", "d4", "e5", true},
        {"4k3/8/8/4p3/8/8/8/4K3 w", "f4", "e5", true},
        {"4k3/8/8/4p3/8/8/8/4K3 w", "d6", "e5", false},
        // Lines: every square strictly between must be empty; the target's content is free.
        {"4k3/8/8/8/8/8/8/R3K3 w", "a8", "a1", true},
        {"r3k3/8/8/8/8/p7/8/R3K3 w", "a8", "a1", false},
        {"4k3/8/8/8/8/8/8/2B1K3 w", "h6", "c1", true},
        {"4k3/8/8/8/5n2/8/8/2B1K3 w", "h6", "c1", false},
        {"4k3/8/8/8/8/8/8/2B1K3 w", "c6", "c1", false},
        {"4k3/8/8/8/8/8/8/Q3K3 w", "h8", "a1", true},
        {"4k3/8/8/8/8/8/8/Q3K3 w", "b3", "a1", false},
        {"4k3/8/8/8/8/8/8/1N2K3 w", "c3", "b1", true},
        {"4k3/8/8/8/8/8/8/1N2K3 w", "b3", "b1", false},
        {"4k3/8/8/8/8/8/8/4K3 w", "c3", "b1", false},  // an empty square attacks nothing
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        EXPECT_EQ(DoesPieceAttackSquare(b, Sq(c.a), Sq(c.b)), c.expected) << c.fen << " " << c.b << "->" << c.a;
    }
}

namespace {

// Lists from piece letters placed on fixed squares: first list from a1 on, second from a8.
struct TExchange {
    TChessboard board;
    CExchangeLists lists;
    TExchange(std::initializer_list<std::pair<uint8_t, uint8_t>> first,
              std::initializer_list<std::pair<uint8_t, uint8_t>> second) {
        int i = 0;
        for (auto [code, mark] : first) {
            board.squares[i] = code;
            lists.m_aFirst[lists.m_nFirst++] = uint8_t(i | mark);
            ++i;
        }
        i = 56;
        for (auto [code, mark] : second) {
            board.squares[i] = code;
            lists.m_aSecond[lists.m_nSecond++] = uint8_t(i | mark);
            ++i;
        }
        lists.m_pPosition = &board;
    }
};

}  // namespace

TEST(StaticExchange, GainsOfTheFirstSide) {
    struct {
        TExchange exchange;
        uint8_t value;
        uint8_t expected;
    } cases[] = {
        {TExchange({{WHITE_ROOK, 0}}, {}), 3, 3},
        {TExchange({{WHITE_PAWN, 0}, {WHITE_ROOK, 0}}, {{BLACK_KNIGHT, 0}}), 3, 3},
        {TExchange({{WHITE_QUEEN, 0}}, {{BLACK_PAWN, 0}}), 1, 0},
        {TExchange({{WHITE_KING, 0}}, {{BLACK_PAWN, 0}}), 3, 0},
        {TExchange({{WHITE_KING, 0}}, {}), 3, 3},
        {TExchange({}, {{BLACK_PAWN, 0}}), 3, 0},
        // Only pinned or hidden capturers: nothing to take with.
        {TExchange({{WHITE_ROOK, 0x40}}, {{BLACK_PAWN, 0}}), 5, 0},
        // Rook takes a rook, the pawn retakes; the queen would take the pawn and be lost to
        // the king, as nothing covers the square any more: White stops at even.
        {TExchange({{WHITE_ROOK, 0}, {WHITE_QUEEN, 0}}, {{BLACK_PAWN, 0}, {BLACK_KING, 0}}), 5, 0},
        // The cheapest goes first: the bishop takes, the pawn retakes, the rook takes the
        // pawn and the king cannot retake while the queen covers: 5 - 3 + 1.
        {TExchange({{WHITE_ROOK, 0}, {WHITE_QUEEN, 0}, {WHITE_BISHOP, 0}}, {{BLACK_PAWN, 0}, {BLACK_KING, 0}}), 5,
         3},
        // A bishop takes a knight defended by a pawn: even.
        {TExchange({{WHITE_BISHOP, 0}}, {{BLACK_PAWN, 0}}), 3, 0},
        // A knight takes a rook defended by a pawn: 5 - 3.
        {TExchange({{WHITE_KNIGHT, 0}}, {{BLACK_PAWN, 0}}), 5, 2},
        // Queens with rooks behind them on both sides: QxQ, QxQ, RxQ, RxR: 9 - 9 + 9 - 5.
        // The white rook takes part only once its queen has gone.
        {TExchange({{WHITE_QUEEN, 0}, {WHITE_ROOK, 0x80}}, {{BLACK_QUEEN, 0}, {BLACK_ROOK, 0x80}}), 9, 4},
    };
    for (auto& c : cases) EXPECT_EQ(EvaluateStaticExchange(c.exchange.lists, c.value), c.expected);
}

TEST(StaticExchange, PieceBehindBecomesAvailable) {
    // The second side: a queen with a rook behind it.
    TExchange e({{WHITE_PAWN, 0}}, {{BLACK_QUEEN, 0}, {BLACK_ROOK, 0x80}});
    EXPECT_EQ(PopLeastValuableDefender(e.lists), 9);  // the rook is hidden until then
    ASSERT_EQ(e.lists.m_nSecond, 1);
    EXPECT_EQ(e.lists.m_aSecond[0], 57);  // unmarked now
    EXPECT_EQ(PopLeastValuableDefender(e.lists), 5);
    EXPECT_EQ(PopLeastValuableDefender(e.lists), 0);
    // A pinned mark stays when the piece in front goes.
    TExchange pinned({{WHITE_PAWN, 0}}, {{BLACK_QUEEN, 0}, {BLACK_ROOK, 0xC0}});
    EXPECT_EQ(PopLeastValuableDefender(pinned.lists), 9);
    EXPECT_EQ(pinned.lists.m_aSecond[0], 57 | 0x40);
    EXPECT_EQ(PopLeastValuableDefender(pinned.lists), 0);
    // The king of the second side does not retake while the first side has capturers.
    TExchange king({{WHITE_PAWN, 0}}, {{BLACK_KING, 0}});
    EXPECT_EQ(PopLeastValuableDefender(king.lists), 0);
    EXPECT_EQ(king.lists.m_nSecond, 1);
    // Equal values: the first entry goes.
    TExchange tie({{WHITE_PAWN, 0}}, {{BLACK_KNIGHT, 0}, {BLACK_BISHOP, 0}});
    EXPECT_EQ(PopLeastValuableDefender(tie.lists), 3);
    EXPECT_EQ(tie.board.squares[tie.lists.m_aSecond[0]], BLACK_BISHOP);
}

TEST(Pins, BlackPiecePinnedImmobile) {
    const TSquareCase cases[] = {
        {"4k3/4r3/8/8/8/8/8/4RK2 b", "e7", "", false},  // rook pinned on the file slides
        {"4k3/5r2/8/8/8/8/8/1B2K3 b", "f7", "", false},  // no: b1-f5 is not the f7 line
        {"4k3/3r4/8/1B6/8/8/8/4K3 b", "d7", "", true},   // rook pinned on a diagonal
        {"4k3/3b4/8/1B6/8/8/8/4K3 b", "d7", "", false},  // bishop on the diagonal slides
        {"4k3/3n4/8/1B6/8/8/8/4K3 b", "d7", "", true},   // knight
        {"4k3/4p3/8/8/8/8/8/4RK2 b", "e7", "", false},   // pawn on the file, e6 empty
        {"4R3/8/8/8/8/4p3/4k3/K7 b", "e3", "", true},    // the square in front holds the king
        {"1k6/2p5/3B4/8/8/8/8/4K3 b", "c7", "", true},   // pawn on the diagonal, even next to the pinner
        {"8/8/8/R1p2k2/8/8/8/4K3 b", "c5", "", true},    // pawn pinned on the rank
        {"4k3/4p3/8/8/8/8/8/4K3 b", "e7", "", false},    // not pinned
        {"4k3/3n4/8/8/8/8/8/4K3 b", "d7", "", false},
        {"4k3/8/3n4/8/8/8/8/4K3 b", "d6", "", false},    // not on a line of the king
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        uint8_t s = Sq(c.a);
        EXPECT_EQ(IsBlackPiecePinnedImmobile(b, int8_t(FileOf(s)), int8_t(RankOf(s))), c.expected) << c.fen;
    }
}

TEST(Pins, SliderOnRay) {
    TChessboard b = Fen("4k3/8/8/3q4/8/8/8/4K3 b");
    EXPECT_TRUE(IsBlackStraightSliderOnRay(b.squares, 3, 2, 0, 1));  // d3 looking up to d5
    EXPECT_TRUE(IsBlackDiagonalSliderOnRay(b.squares, 1, 2, 1, 1));  // b3 up-right to d5
    TChessboard c = Fen("4k3/8/8/3q4/3P4/8/8/4K3 b");
    EXPECT_FALSE(IsBlackStraightSliderOnRay(c.squares, 3, 2, 0, 1));
    EXPECT_FALSE(IsBlackStraightSliderOnRay(c.squares, 3, 6, 0, 1));  // off the board
}

TEST(Pins, CollectPinnedWhitePieces) {
    // Queen e2 pinned by the rook e8, knight d2 by the bishop a5, rook g3 by the bishop h4?
    // no: g3-h4 is not a line to e1. Rook b1 pinned on the rank slides along it.
    TChessboard b = Fen("4r1k1/8/8/b7/8/8/3NQ3/rR2K3 w");
    for (int valid = 1; valid >= 0; --valid) {
        b.pieceCacheValid = uint8_t(valid);
        CSmallSquareSet set;
        set.Insert(Sq("h8"));  // the set is not cleared
        CollectPinnedWhitePieces(b, set);
        EXPECT_EQ(set.m_nCount, 2) << valid;
        EXPECT_TRUE(set.Contains(Sq("d2")));
        EXPECT_FALSE(set.Contains(Sq("e2")));
        EXPECT_FALSE(set.Contains(Sq("b1")));
    }
}

TEST(Pins, DiscoveredCheckOfEnPassant) {
    // e5xd6 e.p. with the black king on h5 and a white rook on a5: both pawns leave the rank.
    TChessboard& b = After("8/3p4/8/R3P2k/8/8/8/4K3 b", "d7d5");
    EXPECT_EQ(GetDiscoveredCheckSquare(b, MoveFrom("e5d6")), Sq("a5"));
    EXPECT_TRUE(DoesMoveGiveDiscoveredCheck(b, MoveFrom("e5d6")));
    TChessboard& blocked = After("8/3p4/8/R1n1P2k/8/8/8/4K3 b", "d7d5");
    EXPECT_EQ(GetDiscoveredCheckSquare(blocked, MoveFrom("e5d6")), NO_SQUARE);
    // Through the captured pawn's square on a diagonal: king a8, bishop g2, pawn d5 taken.
    // The capturing pawn d5 leaves the diagonal a8-g2 for e6.
    TChessboard& diagonal = After("k7/4p3/8/3P4/8/8/6B1/4K3 b", "e7e5");
    EXPECT_EQ(GetDiscoveredCheckSquare(diagonal, MoveFrom("d5e6")), Sq("g2"));
    TChessboard& diagonal2 = After("k7/2p5/8/3P4/8/8/6B1/4K3 b", "c7c5");
    EXPECT_EQ(GetDiscoveredCheckSquare(diagonal2, MoveFrom("d5c6")), NO_SQUARE);  // c6 blocks again
    TChessboard& diagonal3 = After("8/1k2p3/8/3P4/8/8/8/4K2B b", "e7e5");
    // The pawn d5 leaves the diagonal b7-h1 (d5 on it), e6 is off it: the bishop checks.
    EXPECT_EQ(GetDiscoveredCheckSquare(diagonal3, MoveFrom("d5e6")), Sq("h1"));
    // The pawn leaves the king's file: rook behind it.
    TChessboard& file = After("3k4/2p5/8/3P4/8/8/8/3RK3 b", "c7c5");
    EXPECT_EQ(GetDiscoveredCheckSquare(file, MoveFrom("d5c6")), Sq("d1"));
    EXPECT_TRUE(SameRecord(file, file));
}

TEST(Pins, BlackQueenFewerThanThreeMoves) {
    const TSquareCase cases[] = {
        {"qr2k3/pp6/8/8/8/8/8/4K3 b", "a8", "", true},   // boxed in: 0
        {"qN2k3/pP6/8/8/8/8/8/4K3 b", "a8", "", true},   // two captures: 2
        {"qN2k3/PP6/8/8/8/8/8/4K3 b", "a8", "", false},  // three captures
        {"q3k3/pp6/8/8/8/8/8/4K3 b", "a8", "", false},   // b8, c8, d8
        {"4k3/8/8/8/8/8/8/4K3 b", "a8", "", false},      // no queen
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        EXPECT_EQ(HasBlackQueenFewerThanThreeMoves(b, Sq(c.a)), c.expected) << c.fen;
    }
}

TEST(PromotionCheck, ByNewPieceOrDiscovery) {
    struct {
        const char* fen;
        const char* move;
        bool expected;
    } cases[] = {
        {"8/3P4/8/5k2/8/8/8/4K3 w", "d7d8n", false},
        {"8/3P4/4k3/8/8/8/8/4K3 w", "d7d8n", true},   // knight jump d8-e6
        {"3k4/8/8/8/8/8/1P6/4K3 w", "b2b1b", false},  // not a promotion square: kind only counts
        {"8/1P1k4/8/8/8/8/8/4K3 w", "b7b8b", false},  // bishop b8 on the king's... rank? no
        {"8/1P6/8/8/8/8/8/1k2K3 w", "b7b8b", false},  // bishop on the king's file
        {"8/1P6/8/8/8/8/8/1k2K3 w", "b7b8r", true},   // rook on the king's file, b2-b7 empty
        {"8/1P6/8/8/8/1p6/8/1k2K3 w", "b7b8q", false},  // blocked
        {"8/1P6/8/8/5k2/8/8/4K3 w", "b7b8q", true},   // queen b8-f4 diagonal
        {"8/R2P3k/8/8/8/8/8/4K3 w", "d7d8n", true},   // discovered along the 7th rank
        {"8/R2P1n1k/8/8/8/8/8/4K3 w", "d7d8n", false},
        {"4k3/3P4/8/8/8/8/8/3RK3 w", "d7d8q", true},  // direct check by the queen
        {"3r4/2P1k3/8/8/8/8/8/2R1K3 w", "c7d8n", false},  // knight d8 does not reach e7? it does not
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        EXPECT_EQ(DoesWhitePromotionGiveCheck(b, MoveFrom(c.move)), c.expected) << c.fen << " " << c.move;
        EXPECT_TRUE(SameRecord(b, before));
    }
}

TEST(SquareLines, MoveAlongDirection) {
    EXPECT_FALSE(IsMoveAlongDirection(MoveFrom("g1f3"), 1, 1));
    EXPECT_FALSE(IsMoveAlongDirection(MoveFrom("g1f3"), -1, 1));
    EXPECT_TRUE(IsMoveAlongDirection(MoveFrom("e2e4"), 0, -1));
    EXPECT_TRUE(IsMoveAlongDirection(MoveFrom("e2e4"), 0, 1));
    EXPECT_FALSE(IsMoveAlongDirection(MoveFrom("e2e4"), 1, 1));
    EXPECT_TRUE(IsMoveAlongDirection(MoveFrom("a1h8"), -1, -1));
    EXPECT_FALSE(IsMoveAlongDirection(MoveFrom("a1h8"), -1, 1));
    EXPECT_TRUE(IsMoveAlongDirection(MoveFrom("h1a1"), 1, 0));
}

TEST(SquareLines, SquareBetween) {
    EXPECT_FALSE(IsSquareBetween(Sq("a1"), Sq("a1"), Sq("a8")));
    EXPECT_FALSE(IsSquareBetween(Sq("a8"), Sq("a1"), Sq("a8")));
    EXPECT_TRUE(IsSquareBetween(Sq("a4"), Sq("a1"), Sq("a8")));
    EXPECT_FALSE(IsSquareBetween(Sq("e4"), Sq("e3"), Sq("e4")));  // adjacent: nothing between
    EXPECT_TRUE(IsSquareBetween(Sq("d4"), Sq("b2"), Sq("g7")));
    EXPECT_FALSE(IsSquareBetween(Sq("d5"), Sq("b2"), Sq("g7")));
    EXPECT_FALSE(IsSquareBetween(Sq("c4"), Sq("b2"), Sq("d5")));  // b2, d5 share no line
}

TEST(SquareLines, KeyDiagonal) {
    auto pair = [](const char* p, const char* q) { return uint16_t(Sq(p) | (Sq(q) << 8)); };
    EXPECT_TRUE(IsSquareOnKeyDiagonal(Sq("c3"), pair("c3", "f6")));   // a = p
    EXPECT_TRUE(IsSquareOnKeyDiagonal(Sq("h8"), pair("a1", "c3")));   // both multiples of 9
    EXPECT_TRUE(IsSquareOnKeyDiagonal(Sq("a8"), pair("h1", "e4")));   // multiples of 7
    EXPECT_FALSE(IsSquareOnKeyDiagonal(Sq("a8"), pair("a1", "c3")));
    EXPECT_TRUE(IsSquareOnKeyDiagonal(Sq("h1"), pair("a1", "a1")));   // 7 apart on a rank passes too
    EXPECT_FALSE(IsSquareOnKeyDiagonal(Sq("c3"), pair("c3", "d3")));  // a - q = -1
}

TEST(SquareLines, PinLineAndLinesBeyond) {
    TChessboard b = Fen("4k3/8/8/8/8/8/8/3KR3 b");
    EXPECT_TRUE(IsOnPinLineToBlackKing(b, Sq("e7")));
    EXPECT_TRUE(IsOnPinLineToBlackKing(b, Sq("e2")));  // whatever stands there
    EXPECT_FALSE(IsOnPinLineToBlackKing(b, Sq("e8")));
    EXPECT_FALSE(IsOnPinLineToBlackKing(b, Sq("d7")));
    TChessboard c = Fen("4k3/8/8/8/8/8/4P3/3KR3 b");
    EXPECT_TRUE(IsOnPinLineToBlackKing(c, Sq("e2")));
    EXPECT_FALSE(IsOnPinLineToBlackKing(c, Sq("e5")));  // e2 stands beyond it, not the rook

    // Lines of black sliders beyond b, seen from the move's to-square.
    TChessboard d = Fen("r3k3/8/8/8/8/8/8/4K3 w");
    EXPECT_TRUE(IsSquareOnBlackLineBeyond(d, MoveFrom("b1a3"), Sq("a5")));
    EXPECT_FALSE(IsSquareOnBlackLineBeyond(d, MoveFrom("b1a3"), Sq("a3")));
    EXPECT_FALSE(IsSquareOnBlackLineBeyond(d, MoveFrom("b1a3"), Sq("b5")));
    TChessboard e = Fen("r3k3/8/p7/8/8/8/8/4K3 w");
    EXPECT_FALSE(IsSquareOnBlackLineBeyond(e, MoveFrom("b1a3"), Sq("a5")));
    EXPECT_FALSE(IsSquareOnBlackLineBeyond(e, MoveFrom("b1a3"), Sq("a7")));  // a6 between
}

TEST(SquareLines, CrossingOfBlackLines) {
    TChessboard b = Fen("4k3/8/8/r6r/8/8/8/4K3 w");
    EXPECT_FALSE(IsOnCrossingOfBlackLines(b, MoveFrom("e1d5")));
    TChessboard c = Fen("4k3/8/8/r7/8/8/6b1/4K3 w");  // a5 along the rank, g2 up-left to d5
    EXPECT_TRUE(IsOnCrossingOfBlackLines(c, MoveFrom("e1d5")));
    TChessboard d = Fen("4k3/8/8/r7/8/8/8/4K3 w");
    EXPECT_FALSE(IsOnCrossingOfBlackLines(d, MoveFrom("e1d5")));
    TChessboard e = Fen("4k3/8/8/6r1/8/8/8/4K3 w");  // g5 on h5's rank, h-file edge behind
    TChessboard f = Fen("4k3/8/8/6r1/8/8/1b6/4K3 w");  // plus b2? b2-h8 diagonal, not h5
    EXPECT_FALSE(IsOnCrossingOfBlackLines(e, MoveFrom("e1h5")));
    EXPECT_FALSE(IsOnCrossingOfBlackLines(f, MoveFrom("e1h5")));
    TChessboard g = Fen("4k3/8/8/r2b4/8/8/6b1/4K3 w");
    EXPECT_FALSE(IsOnCrossingOfBlackLines(g, MoveFrom("e1d5")));
    // A rook and a bishop on one diagonal line through d5 do not cross (both diagonal from
    // opposite sides: bishops a8 and g2).
    TChessboard h = Fen("b3k3/8/8/8/8/8/6b1/4K3 w");
    EXPECT_FALSE(IsOnCrossingOfBlackLines(h, MoveFrom("e1d5")));
    TChessboard i = Fen("b3k3/8/8/7r/8/8/6b1/4K3 w");
    EXPECT_TRUE(IsOnCrossingOfBlackLines(i, MoveFrom("e1d5")));  // three lines
}

TEST(SquareLines, ReachViaKingDiagonal) {
    // Black king e8; a piece on e4 (king's file) goes along rank 4 to a4 or... X = (i, 4)
    // with |i - 4| = 4: a4; X must share a diagonal with t. t = c6 (a4-b5-c6).
    TChessboard b = Fen("4k3/8/8/8/4R3/8/8/4K3 w");
    EXPECT_TRUE(CanPieceReachSquareViaKingDiagonal(b, Sq("e4"), Sq("c6")));
    EXPECT_FALSE(CanPieceReachSquareViaKingDiagonal(b, Sq("e4"), Sq("c5")));
    TChessboard blocked = Fen("4k3/8/8/1p6/4R3/8/8/4K3 w");  // b5 between a4 and c6
    EXPECT_FALSE(CanPieceReachSquareViaKingDiagonal(blocked, Sq("e4"), Sq("c6")));
    TChessboard blockedRank = Fen("4k3/8/8/8/2p1R3/8/8/4K3 w");
    EXPECT_FALSE(CanPieceReachSquareViaKingDiagonal(blockedRank, Sq("e4"), Sq("c6")));
    // On the king's rank: king e8, piece a8 goes down the a-file to a4, then up to c6? a4 is
    // 4 files from the king and 4 ranks: on its diagonal.
    TChessboard rank = Fen("R3k3/8/8/8/8/8/8/4K3 w");
    EXPECT_TRUE(CanPieceReachSquareViaKingDiagonal(rank, Sq("a8"), Sq("c6")));
    EXPECT_FALSE(CanPieceReachSquareViaKingDiagonal(rank, Sq("b6"), Sq("c6")));  // off both lines
}

TEST(SquareLines, ImmobilisingPinOnKeyLine) {
    // Key square e2 on the king's file, straight mode: knight e5 then the rook e1 beyond
    // other pieces.
    TChessboard base = Fen("4k3/8/4p3/4n3/4P3/8/8/4R1K1 w");
    TPositionWithContext b(base);
    (*b).context->m_chKeyLineSquare = Sq("e2");
    (*b).context->m_bKeyLineStraight = 1;
    uint8_t out[2] = {0, 0};
    // The first black piece from the king is the pawn e6: none.
    FindImmobilisingWhitePinOnLine(*b, out);
    EXPECT_EQ(out[0], NO_SQUARE);
    EXPECT_EQ(out[1], 0);
    TPositionWithContext k(Fen("4k3/8/8/4n3/4P3/8/8/4R1K1 w"));
    (*k).context->m_chKeyLineSquare = Sq("e2");
    (*k).context->m_bKeyLineStraight = 1;
    FindImmobilisingWhitePinOnLine(*k, out);
    EXPECT_EQ(out[0], Sq("e1"));  // the pawn e4 between the knight and the rook is passed
    EXPECT_EQ(out[1], 0);
    (*k).context->m_bKeyLineStraight = 0;
    FindImmobilisingWhitePinOnLine(*k, out);
    EXPECT_EQ(out[0], NO_SQUARE);
    // Diagonal mode: rook d7 between the king and the bishop a4.
    TPositionWithContext d(Fen("4k3/3r4/8/8/B7/8/8/6K1 w"));
    (*d).context->m_chKeyLineSquare = Sq("b5");
    (*d).context->m_bKeyLineStraight = 0;
    FindImmobilisingWhitePinOnLine(*d, out);
    EXPECT_EQ(out[0], Sq("a4"));
    // No context or no key square: none.
    TChessboard none = Fen("4k3/8/8/4n3/8/8/8/4R1K1 w");
    FindImmobilisingWhitePinOnLine(none, out);
    EXPECT_EQ(out[0], NO_SQUARE);
}

TEST(SquareLines, WhitePieceOnDiagonals) {
    TChessboard b = Fen("4k3/8/8/3p4/8/1N3b2/8/4K2B w");
    // From d5: down-left c4, b3 -> knight.
    EXPECT_EQ(FindWhitePieceOnDiagonals(b, Sq("d5")), Sq("b3"));
    // From g2: down-left f1 empty; up-left f3 black (passed), e4, d5 black, c6, b7, a8; down-right h1.
    EXPECT_EQ(FindWhitePieceOnDiagonals(b, Sq("g2")), Sq("h1"));
    EXPECT_EQ(FindWhitePieceOnDiagonals(b, Sq("a8")), Sq("h1"));  // past d5 and f3
    EXPECT_EQ(FindWhitePieceOnDiagonals(b, Sq("h8")), NO_SQUARE);
}

TEST(ZugzwangTriangles, ReferenceWithRook) {
    TChessboard b = Fen("7k/4N1r1/5Q2/8/8/8/8/4K3 w");
    TChessboard before = b;
    TZugzwangTriangleReference ref;
    ref.m_aFlags[0] = ref.m_aFlags[1] = 7;
    BuildZugzwangTriangleReference(b, ref, Sq("f6"));
    EXPECT_TRUE(SameRecord(b, before));
    EXPECT_EQ(ref.m_aQueenSquares[ZT_R], Sq("d4"));
    EXPECT_EQ(ref.m_aQueenSquares[ZT_C1], Sq("h4"));
    EXPECT_EQ(ref.m_aQueenSquares[ZT_C2], NO_SQUARE);  // the queen on d8 leaves h7
    EXPECT_EQ(ref.m_aQueenSquares[ZT_Q], Sq("f6"));
    EXPECT_EQ(ref.m_aRookSquares[0], Sq("g7"));
    EXPECT_EQ(ref.m_aRookSquares[1], Sq("h7"));
    EXPECT_EQ(ref.m_aRookSquares[2], Sq("g8"));
    EXPECT_EQ(ref.m_aFlags[0], 0);
    EXPECT_EQ(ref.m_aFlags[1], 0);
    // The caller copies the squares: the position matches its own reference, and with the
    // queen on a corner square too.
    std::memcpy(ref.m_aSquares, b.squares, 64);
    EXPECT_TRUE(MatchesZugzwangTrianglePattern(b, ref));
    TChessboard moved = Fen("7k/4N1r1/8/8/7Q/8/8/4K3 b");
    EXPECT_TRUE(MatchesZugzwangTrianglePattern(moved, ref));
    TChessboard elsewhere = Fen("7k/4N1r1/8/8/8/8/7Q/4K3 b");
    EXPECT_FALSE(MatchesZugzwangTrianglePattern(elsewhere, ref));
    TChessboard twoQueens = Fen("7k/4N1r1/5Q2/8/8/8/8/Q3K3 b");
    EXPECT_FALSE(MatchesZugzwangTrianglePattern(twoQueens, ref));
}

TEST(ZugzwangTriangles, NoPatternCases) {
    TZugzwangTriangleReference ref;
    TChessboard bishop = Fen("7k/4N1b1/5Q2/8/8/8/8/4K3 w");
    BuildZugzwangTriangleReference(bishop, ref, Sq("f6"));
    EXPECT_EQ(ref.m_aQueenSquares[ZT_R], NO_SQUARE);
    EXPECT_EQ(ref.m_aQueenSquares[ZT_Q], Sq("f6"));
    EXPECT_EQ(ref.m_aQueenSquares[ZT_C1], Sq("h4"));
    TChessboard file = Fen("7k/8/8/8/7Q/8/8/4K3 w");
    BuildZugzwangTriangleReference(file, ref, Sq("h4"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ref.m_aQueenSquares[i], NO_SQUARE);
    // Both corners give the king a flight: no pattern even with the rook.
    TChessboard open = Fen("7k/6r1/5Q2/8/8/8/8/4K3 w");
    BuildZugzwangTriangleReference(open, ref, Sq("f6"));
    EXPECT_EQ(ref.m_aQueenSquares[ZT_C1], NO_SQUARE);
    EXPECT_EQ(ref.m_aQueenSquares[ZT_C2], NO_SQUARE);
    EXPECT_EQ(ref.m_aQueenSquares[ZT_R], NO_SQUARE);
}

TEST(ZugzwangTriangles, QueenFlightTestRestoresThePosition) {
    TChessboard b = Fen("7k/4N1r1/5Q2/8/7p/8/8/4K3 w");
    TChessboard before = b;
    EXPECT_FALSE(DoesQueenOnSquareLeaveBlackKingFlight(b, Sq("h4")));  // a piece stood there
    EXPECT_TRUE(SameRecord(b, before));
    EXPECT_TRUE(DoesQueenOnSquareLeaveBlackKingFlight(b, Sq("a1")));
    EXPECT_TRUE(SameRecord(b, before));
}

TEST(PawnAndBishopAttacks, UnpinnedPawnsAndBishops) {
    struct {
        const char* fen;
        const char* square;
        bool pawn;
        uint8_t pawnSquare;
        bool bishop;
    } cases[] = {
        {"4k3/8/8/8/8/8/3P4/4K3 w", "e3", true, Sq("d2"), false},
        {"4k3/8/8/8/8/8/3P1P2/4K3 w", "e3", true, MANY_CHECKERS, false},
        {"4k3/8/8/8/8/8/P7/4K3 w", "b2", false, NO_SQUARE, false},  // ranks 1-2 never
        {"4k3/8/8/8/8/8/8/4K3 w", "b1", false, NO_SQUARE, false},
        // Pawn d2 pinned on the diagonal a5-e1 captures along it to c3: still attacks.
        {"4k3/8/8/b7/8/8/3P4/4K3 w", "c3", true, Sq("d2"), false},
        // Pinned on its file (king d1, rook d8): no capture.
        {"3rk3/8/8/8/8/8/3P4/3K4 w", "e3", false, NO_SQUARE, false},
        // A queen on the diagonal is no bishop; a pinned bishop ends only its ray.
        {"4k3/8/8/8/8/8/8/Q3K3 w", "c3", false, NO_SQUARE, false},
        {"4k3/8/8/8/8/8/8/B3K3 w", "c3", false, NO_SQUARE, true},
        {"4k3/8/8/8/8/8/4B3/3K1r2 w", "c4", false, NO_SQUARE, true},   // e2 pinned? f1-e2-d1? no line: free
        {"4k3/4r3/8/8/8/8/4B3/4K3 w", "c4", false, NO_SQUARE, false},  // e2 pinned on the file
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        uint8_t s = Sq(c.square);
        int8_t f = int8_t(FileOf(s)), r = int8_t(RankOf(s));
        EXPECT_EQ(IsSquareAttackedByUnpinnedWhitePawn(b, f, r), c.pawn) << c.fen;
        EXPECT_EQ(FindUnpinnedWhitePawnAttackerOfSquare(b, f, r), c.pawnSquare) << c.fen;
        EXPECT_EQ(IsSquareAttackedByUnpinnedWhiteBishop(b, f, r), c.bishop) << c.fen;
    }
}

TEST(PawnAndBishopAttacks, QueenOrRookSquareAndMobility) {
    TChessboard rooks = Fen("4k3/8/8/8/8/8/7R/R3K3 w");
    EXPECT_EQ(GetWhiteQueenOrRookSquare(rooks), Sq("a1"));
    rooks.pieceCacheValid = 0;
    EXPECT_EQ(GetWhiteQueenOrRookSquare(rooks), Sq("a1"));
    TChessboard queen = Fen("4k3/8/8/8/8/8/7R/R3K2Q w");
    EXPECT_EQ(GetWhiteQueenOrRookSquare(queen), Sq("h1"));
    queen.pieceCacheValid = 0;
    EXPECT_EQ(GetWhiteQueenOrRookSquare(queen), Sq("h1"));
    TChessboard none = Fen("4k3/8/8/8/8/8/8/4K3 w");
    EXPECT_EQ(GetWhiteQueenOrRookSquare(none), NO_SQUARE);

    TChessboard empty;
    EXPECT_EQ(CountWhiteRookMobility(empty, Sq("a1")), 14);
    EXPECT_EQ(CountBlackRookMobility(empty, Sq("a1")), 14);
    EXPECT_EQ(CountWhiteBishopMobility(empty, Sq("d4")), 13);
    EXPECT_EQ(CountBlackBishopMobility(empty, Sq("d4")), 13);
    // Own pieces end a line uncounted, the other colour's count as a capture.
    TChessboard b = Fen("4k3/8/8/8/8/8/P7/Rn2K3 w");
    EXPECT_EQ(CountWhiteRookMobility(b, Sq("a1")), 1);  // b1 capture; a2 own
    EXPECT_EQ(CountBlackRookMobility(b, Sq("a1")), 1);  // a2 capture; b1 own
}

TEST(Guards, BlackGuardOfSquare) {
    struct {
        const char* fen;
        const char* square;
        uint8_t expected;
    } cases[] = {
        {"8/8/8/8/8/4k3/8/R3K3 b", "d3", Sq("e3")},          // the king, cover not looked at
        {"8/8/8/8/8/4k3/8/R3K3 b", "e3", Sq("e3")},          // on the target
        {"4k3/8/8/8/2p5/8/8/4K3 b", "b3", Sq("c4")},
        {"4k3/8/8/8/8/8/8/r2RK3 b", "b1", Sq("a1")},
        // A rook pinned along the rank guards along the rank only.
        {"8/8/8/8/8/8/8/k2r2RK b", "e1", Sq("d1")},
        {"8/8/8/8/8/8/8/k2r2RK b", "d5", NO_SQUARE},
        {"4k3/8/8/8/8/8/8/4K3 b", "a4", NO_SQUARE},
        {"4k3/8/8/8/8/8/n7/4K3 b", "b4", Sq("a2")},
        {"4k3/8/8/3b4/8/8/8/4K3 b", "f3", Sq("d5")},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        uint8_t s = Sq(c.square), out = 200;
        bool found = FindBlackGuardOfSquare(b, int8_t(FileOf(s)), int8_t(RankOf(s)), &out);
        EXPECT_EQ(found, c.expected != NO_SQUARE) << c.fen << " " << c.square;
        EXPECT_EQ(out, found ? c.expected : 200) << c.fen << " " << c.square;
    }
}

TEST(Guards, WhiteAttackersWithBatteries) {
    auto list = [](const char* fen, const char* square) {
        TChessboard b = Fen(fen);
        uint8_t s = Sq(square), entries[64];
        uint8_t n = ListUnpinnedWhiteAttackersOfSquareWithBatteries(b, int8_t(FileOf(s)), int8_t(RankOf(s)), entries);
        return std::vector<int>(entries, entries + n);
    };
    // Doubled rooks: the nearer plain, the farther behind.
    EXPECT_EQ(list("4k3/8/8/8/8/8/3R4/3R2K1 w", "d7"), (std::vector<int>{Sq("d2"), Sq("d1") | 0x80}));
    // The nearer one pinned off the file (king a2, bishop... rook d2 pinned on the rank by h2).
    EXPECT_EQ(list("4k3/8/8/8/8/8/K2R3r/3R4 w", "d7"), (std::vector<int>{Sq("d1") | 0x80}));
    // A queen behind a pawn on the capture diagonal.
    EXPECT_EQ(list("4k3/8/8/8/8/2P5/1Q6/6K1 w", "d4"), (std::vector<int>{Sq("c3"), Sq("b2") | 0x80}));
    // The king first when next to the target.
    EXPECT_EQ(list("4k3/8/8/8/8/8/8/2R1K3 w", "d1"), (std::vector<int>{Sq("e1"), Sq("c1")}));
}

TEST(Guards, CaptureWithTwoSquaresEmptied) {
    // Rook d1 covers d8 once the pawn d4 and the knight d6 are gone.
    TChessboard b = Fen("3rk3/8/3n4/8/3P4/8/8/3RK3 w");
    TChessboard before = b;
    EXPECT_FALSE(CanWhiteCaptureOnSquareWithTwoSquaresEmptied(b, 3, 7, NO_SQUARE, NO_SQUARE));
    EXPECT_FALSE(CanWhiteCaptureOnSquareWithTwoSquaresEmptied(b, 3, 7, Sq("d4"), NO_SQUARE));
    EXPECT_TRUE(CanWhiteCaptureOnSquareWithTwoSquaresEmptied(b, 3, 7, Sq("d4"), Sq("d6")));
    EXPECT_TRUE(SameRecord(b, before));
    // Emptying the only white rook: no capturer left, record restored with its counter.
    TChessboard c = Fen("3rk3/8/8/8/8/8/8/3RK3 w");
    TChessboard cBefore = c;
    EXPECT_TRUE(CanWhiteCaptureOnSquareWithTwoSquaresEmptied(c, 3, 7, NO_SQUARE, NO_SQUARE));
    EXPECT_FALSE(CanWhiteCaptureOnSquareWithTwoSquaresEmptied(c, 3, 7, Sq("d1"), NO_SQUARE));
    EXPECT_TRUE(SameRecord(c, cBefore));
    // White's check (bishop b4) is ignored for the test and restored afterwards.
    TChessboard d = Fen("3rk3/8/8/8/1b6/8/8/3RK3 w");
    ASSERT_EQ(d.whiteKingChecker, Sq("b4"));
    TChessboard dBefore = d;
    EXPECT_TRUE(CanWhiteCaptureOnSquareWithTwoSquaresEmptied(d, 3, 7, NO_SQUARE, NO_SQUARE));
    EXPECT_TRUE(SameRecord(d, dBefore));
}

TEST(PinSafeRule, EdgeShortcutsAndLines) {
    ExpectOnMoves(
        {
            // A black piece on h5 with the king on e8: the line e8-h5 ends on the piece's square.
            {"4k3/8/8/7n/8/8/8/4K3 b", "h5", "g3", true},
            // h8 on the king's edge rank goes through the pin test: the rook a8 is on the
            // other side of the king, so nothing pins it: safe.
            {"R3k2n/8/8/8/8/8/8/4K3 b", "h8", "g6", true},
            {"4kn1R/8/8/8/8/8/8/4K3 b", "f8", "g6", false},
            // A pinned rook slides along the pin line; leaving it is not safe.
            {"4k3/4r3/8/8/8/8/8/4RK2 b", "e7", "e2", true},
            {"4k3/4r3/8/8/8/8/8/4RK2 b", "e7", "d7", false},
        },
        IsBlackMovePinSafe);
    // White: a4 with the king d1 is safe by the edge rule; with the king a1 it is tested.
    ExpectOnMoves({{"r3k3/8/8/8/N7/8/8/3K4 w", "a4", "b6", true}, {"r3k3/8/8/8/N7/8/8/K7 w", "a4", "b6", false}},
                  IsWhiteMovePinSafe);
}
