#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/board_builder.h"
#include "core/board_scans.h"
#include "core/chess_exception.h"
#include "problems/position_editing.h"
#include "problems/chess_problem.h"

namespace {

std::string TypeCodeError(TChessboard b) {
    try {
        GetPromotionSquarePositionTypeCode(b);
    } catch (const ChessException& e) {
        return e.GetText();
    }
    return "";
}

}  // namespace

TEST(PositionEditing, InitialPositionAndItsMirror) {
    TChessboard b;
    SetInitialPosition(b);
    EXPECT_EQ(b.GetFEN(true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(b.GetWhiteKingSquare(), Sq("e1"));
    EXPECT_EQ(b.GetBlackKingSquare(), Sq("e8"));

    b.pliesLeft = b.rootPlies = 5;
    b.InitFromSquares(true);
    TChessboard original = b;
    EXPECT_FALSE(MirrorFiles(b));  // castling settings before the mirror
    EXPECT_EQ(b.GetFEN(true), "rnbkqbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKQBNR");
    EXPECT_EQ(b.squares[Sq("e1")], WHITE_QUEEN);
    EXPECT_EQ(b.squares[Sq("d8")], BLACK_KING);
    EXPECT_EQ(b.GetWhiteKingSquare(), Sq("d1"));
    EXPECT_FALSE(MirrorFiles(b));  // the king on d1 still counts
    EXPECT_EQ(std::memcmp(b.squares, original.squares, 64), 0);
    EXPECT_EQ(b.GetWhiteKingSquare(), original.GetWhiteKingSquare());
}

TEST(PositionEditing, MirrorTwiceIsTheIdentityAndDerivesTheRecord) {
    const char* fens[] = {
        "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
        "r3k2r/pp1n2pp/2p2q2/b2p4/3P4/1BN2Q2/PPP2PPP/R3K2R w KQkq - 0 1",
        "8/1k6/8/3q4/8/5N2/6K1/8 b - - 0 1",
        "1k6/8/8/8/8/8/6B1/K7 w - - 0 1",
    };
    for (const char* fen : fens) {
        TChessboard b;
        ASSERT_TRUE(b.SetFromFEN(fen, nullptr, nullptr)) << fen;
        TChessboard original = b;
        MirrorFiles(b);
        for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(b.squares[MirrorSquareFile(uint8_t(sq))], original.squares[sq]);
        EXPECT_EQ(b.blackKingChecker == NO_SQUARE, original.blackKingChecker == NO_SQUARE) << fen;
        EXPECT_EQ(b.whiteKnights, original.whiteKnights);
        MirrorFiles(b);
        EXPECT_EQ(std::memcmp(b.squares, original.squares, 64), 0) << fen;
        EXPECT_EQ(b.whiteKingChecker, original.whiteKingChecker) << fen;
        EXPECT_EQ(b.blackKingChecker, original.blackKingChecker) << fen;
        EXPECT_TRUE(b.IsRecordSane());
    }
    TChessboard noRooks;
    ASSERT_TRUE(noRooks.SetFromFEN("4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, nullptr));
    EXPECT_TRUE(MirrorFiles(noRooks));
    EXPECT_EQ(MirrorSquareFile(Sq("a1")), Sq("h1"));
    EXPECT_EQ(MirrorSquareFile(Sq("d5")), Sq("e5"));
    EXPECT_EQ(MirrorSquareFile(NO_SQUARE), NO_SQUARE);
}

TEST(PositionEditing, PromotionSquareTypeCodes) {
    TChessboard white = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"d4", WHITE_QUEEN}, {"b8", WHITE_PAWN}});
    EXPECT_EQ(GetPromotionSquarePositionTypeCode(white), 0x1Bu * 2);  // 54
    TChessboard black = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"d4", WHITE_QUEEN}, {"b1", BLACK_PAWN}});
    EXPECT_EQ(GetPromotionSquarePositionTypeCode(black), 0x1Cu * 2);  // 56
    TChessboard mixed = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"a2", WHITE_PAWN}, {"c3", WHITE_KNIGHT},
                                   {"h8", WHITE_PAWN}, {"a7", BLACK_PAWN}, {"f5", BLACK_ROOK}});
    EXPECT_EQ(GetPromotionSquarePositionTypeCode(mixed), 0x45B7Au * 2);
    EXPECT_EQ(mixed.whitePawns, 1);  // the pawn on h8 is not counted as a pawn

    struct {
        TChessboard board;
        const char* error;
    } cases[] = {
        {BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}}), "Improper number of pawns on promotion square"},
        {BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"b8", WHITE_PAWN}, {"c1", BLACK_PAWN}}),
         "Improper number of pawns on promotion square"},
        {BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}, {"b8", WHITE_PAWN}, {"a1", WHITE_PAWN}}),
         "White pawn cannot be located on first line"},
        {BoardWith({{"a1", WHITE_PAWN}}), "White pawn cannot be located on first line"},  // before any count
        {BoardWith({{"e1", WHITE_KING}, {"c8", BLACK_PAWN}}), "Black pawn cannot be located on 8th line"},
        {BoardWith({{"e1", WHITE_KING}, {"b8", WHITE_PAWN}}), "Improper number of kings"},
    };
    for (auto& c : cases) EXPECT_EQ(TypeCodeError(c.board), c.error);
}

TEST(BoardScans, RecordSanity) {
    TChessboard b;
    ASSERT_TRUE(b.SetFromFEN("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", nullptr, nullptr));
    EXPECT_TRUE(b.IsRecordSane());
    TChessboard bad = b;
    bad.blackKingChecker = 100;
    EXPECT_FALSE(bad.IsRecordSane());
    bad = b, bad.blackKingChecker = MANY_CHECKERS;
    EXPECT_TRUE(bad.IsRecordSane());
    bad = b, bad.whiteKingRank = -1;
    EXPECT_FALSE(bad.IsRecordSane());
    bad = b, bad.blackRooks = 65;
    EXPECT_FALSE(bad.IsRecordSane());
    bad = b, bad.whitePawns = 200;  // pawn counters are not looked at
    EXPECT_TRUE(bad.IsRecordSane());
    bad = b, bad.pieceCacheValid = 2;
    EXPECT_FALSE(bad.IsRecordSane());
}

TEST(BoardScans, PawnOnPromotionSquare) {
    TChessboard b;
    EXPECT_EQ(FindPawnOnPromotionSquare(b.squares), NO_SQUARE);
    b.squares[Sq("c1")] = BLACK_PAWN;
    EXPECT_EQ(FindPawnOnPromotionSquare(b.squares), Sq("c1"));
    b.squares[Sq("c1")] = WHITE_PAWN;  // a white pawn on the first rank is not looked for
    b.squares[Sq("g8")] = WHITE_PAWN;
    EXPECT_EQ(FindPawnOnPromotionSquare(b.squares), Sq("g8"));
    for (int sq = 56; sq < 64; ++sq) b.squares[sq] = WHITE_PAWN;
    EXPECT_EQ(FindPawnOnPromotionSquare(b.squares), 64);
}

TEST(BoardScans, WhiteKingRegion) {
    // The king on a1; b2 is open only past the black pawn on c3 (which guards b2), the
    // squares a2, b1 are open, c3 itself is open. Everything else is closed.
    TChessboard b = BoardWith({{"a1", WHITE_KING}, {"c3", BLACK_PAWN}});
    int8_t map[64] = {};
    map[Sq("a2")] = 1, map[Sq("b1")] = 1, map[Sq("b2")] = -1, map[Sq("c3")] = 1;
    CSquareSet region;
    uint8_t path[64];
    CollectWhiteKingRegion(b, region, 0, 0, map, path, 0);
    EXPECT_EQ(region.m_nCount, 3);
    EXPECT_TRUE(region.Contains(Sq("a1")) && region.Contains(Sq("a2")) && region.Contains(Sq("b1")));
    EXPECT_FALSE(region.Contains(Sq("b2")));

    // Through c3 first the pawn's square is on the path, so b2 opens from there.
    map[Sq("b2")] = -1, map[Sq("a2")] = 0, map[Sq("b1")] = 0;
    TChessboard far = BoardWith({{"d4", WHITE_KING}, {"c3", BLACK_PAWN}});
    region.Clear();
    CollectWhiteKingRegion(far, region, 3, 3, map, path, 0);
    EXPECT_TRUE(region.Contains(Sq("c3")));
    EXPECT_TRUE(region.Contains(Sq("b2")));
}

TEST(PositionEditing, MirrorCarriesTheProblemsSquares) {
    TChessProblem problem;
    problem.m_SolvedProblemsRegister.m_bNoFiles = true;
    TSortIndication indication;
    indication.m_chFrom = Sq("a1");
    indication.m_chTo = Sq("c3");
    indication.m_sCondition = "4k3/8/8/8/8/2N5/8/4K3";
    problem.m_SortIndications.Add(indication);
    TSortIndication any;
    any.m_chTo = Sq("d4");  // from any square: 255 stays
    problem.m_EffectiveSortIndications.Add(any);

    TChessboard b;
    ASSERT_TRUE(b.SetFromFEN("4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", nullptr, nullptr));
    b.problem = &problem;
    EXPECT_TRUE(MirrorFiles(b));
    const TSortIndication& mirrored = problem.m_SortIndications.m_mapByMoveNumber.begin()->second[0];
    EXPECT_EQ(mirrored.m_chFrom, Sq("h1"));
    EXPECT_EQ(mirrored.m_chTo, Sq("f3"));
    EXPECT_EQ(mirrored.m_sCondition, "3k4/8/8/8/8/5N2/8/3K4");
    EXPECT_EQ(mirrored.m_sCondition, b.GetFEN(true));
    const TSortIndication& effective = problem.m_EffectiveSortIndications.m_mapByMoveNumber.begin()->second[0];
    EXPECT_EQ(effective.m_chFrom, NO_SQUARE);
    EXPECT_EQ(effective.m_chTo, Sq("e4"));
    EXPECT_EQ(std::memcmp(problem.m_SolvedProblemsRegister.m_ProblemPosition.m_aSquares, b.squares, 64), 0);
}
