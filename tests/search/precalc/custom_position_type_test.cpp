// Custom position types of blocked positions: names, keys, reach of free black pawns,
// fixed-piece parsing, counts, and a lookup answered through a custom type's data file.
#include "registers/global/precalc_test_support.h"

#include "core/move.h"
#include "heuristics/heuristic_setup.h"
#include "parallel/search_context.h"

#include <gtest/gtest.h>

namespace {

TChessboard BoardFromFEN(const std::string& sFEN)
{
    TChessboard board;
    EXPECT_TRUE(board.SetFromFEN(sFEN, nullptr, nullptr)) << sFEN;
    return board;
}

CSquareSet SquareSetOf(std::initializer_list<const char*> squares)
{
    CSquareSet set;
    for (const char* s : squares) {
        set.Insert(MakeSquare(s[0] - 'a', s[1] - '1'));
    }
    return set;
}

}  // namespace

struct TCustomNameCase {
    const char* szFEN;
    std::initializer_list<const char*> fixed;
    const char* szName;
    const char* szNameWithoutReach;
};

TEST(CustomPositionType, NamesOfFreeAndFixedMen)
{
    const TCustomNameCase cases[] = {
        // The documented example: free queen, black king and pawn (came from e7); king and
        // two pawns of White fixed.
        {"7k/8/4p3/5P2/4P3/8/8/K6Q w - - 0 1", {"a1", "e4", "f5"}, "Qkp(e7)+Ka1+Pe4f5", "Qkp+Ka1+Pe4f5"},
        // Two free pawns on one file: the upper first; the lower one's reach stops below
        // the upper one's origin.
        {"7k/8/4p3/8/4p3/8/8/K6Q w - - 0 1", {"a1"}, "Qkp(e7)p(e6)+Ka1", "Qkpp+Ka1"},
        // A fixed white man beside the way up stops the reach (it would have taken the pawn).
        {"7k/8/8/4pP2/8/8/8/K6Q w - - 0 1", {"a1", "f5"}, "Qkp(e5)+Ka1+Pf5", "Qkp+Ka1+Pf5"},
        // Fixed black men and a free white king.
        {"6rk/6pb/8/8/8/8/8/K6Q w - - 0 1", {"g8", "h7"}, "KQkp(g7)+rg8+bh7", "KQkp+rg8+bh7"},
    };
    for (const TCustomNameCase& c : cases) {
        const TChessboard board = BoardFromFEN(c.szFEN);
        const CSquareSet fixed = SquareSetOf(c.fixed);
        EXPECT_EQ(GetCustomTypeName(board.squares, fixed, false), c.szName) << c.szFEN;
        EXPECT_EQ(GetCustomTypeName(board.squares, fixed, true), c.szNameWithoutReach) << c.szFEN;
    }
    EXPECT_EQ(GetPrecalcFileBaseName("Qkp(e7)+Ka1+Pe4f5"), "Qk_p_(e7)+Ka1+Pe4f5");
}

TEST(CustomPositionType, KeysAreOddEqualForEqualTypesAndDifferForDifferentFixedSquares)
{
    const TChessboard a = BoardFromFEN("7k/8/4p3/5P2/4P3/8/8/K6Q w - - 0 1");
    const TChessboard b = BoardFromFEN("6k1/8/4p3/5P2/4P3/8/8/K2Q4 w - - 0 1");  // free men elsewhere
    const TChessboard c = BoardFromFEN("7k/8/4p3/6P1/4P3/8/8/K6Q w - - 0 1");    // a fixed pawn elsewhere
    const CSquareSet none{};
    const std::uint64_t nA = GetCustomTypeCode(a, SquareSetOf({"a1", "e4", "f5"}), none);
    EXPECT_EQ(nA & 1, 1u);
    EXPECT_EQ(nA, GetCustomTypeCode(b, SquareSetOf({"a1", "e4", "f5"}), none));
    EXPECT_NE(nA, GetCustomTypeCode(c, SquareSetOf({"a1", "e4", "g5"}), none));
}

TEST(CustomPositionType, MoreThanSevenFreeMenHaveNoType)
{
    // Eight free men: both kings, the queen, five black pawns; only a white pawn fixed.
    const TChessboard board = BoardFromFEN("7k/pppp4/8/p7/P7/8/8/K6Q w - - 0 1");
    EXPECT_EQ(GetCustomTypeCode(board, SquareSetOf({"a4"}), CSquareSet{}), 0u);
    EXPECT_NE(GetCustomTypeCode(board, SquareSetOf({"a4", "a1"}), CSquareSet{}), 0u);
}

TEST(CustomPositionType, SixMenThatAreNotBlockedGetNoType)
{
    const TChessboard board = BoardFromFEN("7k/pp6/8/8/8/8/PP6/K2QR3 w - - 0 1");
    CSquareSet fixed, second;
    EXPECT_EQ(GetPositionTypeCodeForLookup(board, fixed, second), 0u);
    EXPECT_EQ(fixed.m_nCount, 0);
    EXPECT_EQ(GetPositionTypeNameForLookup(board), "QRPPpp");
}

TEST(CustomPositionType, FixedSquaresOfTheCollector)
{
    // White king and pawn fixed, queen free; the black rook fixed, the king free; the black
    // pawn on rank 2 is fixed, and so is the one on b3 right above it. Nothing guards them,
    // so White may take both.
    const TChessboard board = BoardFromFEN("7k/6r1/8/8/4P3/1p5K/1p6/7Q w - - 0 1");
    CSquareSet fixed, second;
    CollectCustomTypeFixedSquares(board, fixed, second);
    const CSquareSet expectedFixed = SquareSetOf({"b2", "b3", "h3", "e4", "g7"});
    EXPECT_EQ(fixed.m_nCount, expectedFixed.m_nCount);
    for (std::uint8_t i = 0; i < expectedFixed.m_nCount; ++i) {
        EXPECT_TRUE(fixed.Contains(expectedFixed.m_aSquares[i])) << int(expectedFixed.m_aSquares[i]);
    }
    EXPECT_EQ(second.m_nCount, 2);
    EXPECT_TRUE(second.Contains(MakeSquare(1, 1)));
    EXPECT_TRUE(second.Contains(MakeSquare(1, 2)));

    // A rook on the second rank guards b2; b3 stays capturable.
    const TChessboard guarded = BoardFromFEN("7k/8/8/8/4P3/1p5K/1p3r2/7Q w - - 0 1");
    CollectCustomTypeFixedSquares(guarded, fixed, second);
    EXPECT_FALSE(second.Contains(MakeSquare(1, 1)));
    EXPECT_TRUE(second.Contains(MakeSquare(1, 2)));
    // A rook guarding b3 protects b2 too: b3 stands right above it.
    const TChessboard above = BoardFromFEN("7k/8/8/8/4P3/1p3r1K/1p6/7Q w - - 0 1");
    CollectCustomTypeFixedSquares(above, fixed, second);
    EXPECT_FALSE(second.Contains(MakeSquare(1, 1)));
    EXPECT_FALSE(second.Contains(MakeSquare(1, 2)));
    // A free black pawn (b4, nothing fixed below it) is no fixed man.
    const TChessboard free = BoardFromFEN("7k/8/8/8/1p2P3/7K/8/7Q w - - 0 1");
    CollectCustomTypeFixedSquares(free, fixed, second);
    EXPECT_FALSE(fixed.Contains(MakeSquare(1, 3)));
}

TEST(CustomPositionType, ParseFixedPiecesAndRefuseASquareTwice)
{
    TGlobalRegister reg;
    reg.m_sTypeName = "Qkp(e7)+Ka1+Pe4f5";
    std::uint8_t board[64] = {};
    CSquareSet squares;
    ASSERT_TRUE(reg.ParseCustomTypeFixedPieces(board, squares));
    EXPECT_EQ(squares.m_nCount, 3);
    EXPECT_EQ(board[MakeSquare(0, 0)], WHITE_KING);
    EXPECT_EQ(board[MakeSquare(4, 3)], WHITE_PAWN);
    EXPECT_EQ(board[MakeSquare(5, 4)], WHITE_PAWN);
    const char* bad[] = {"Qkp(e7)+Ka1+Pe4a1", "Qkp(e7)+Pe4e4", "QRqb", "Qk+Zb2", "Qk+Ka9", "Qk+Ka"};
    for (const char* sz : bad) {
        reg.m_sTypeName = sz;
        EXPECT_FALSE(reg.ParseCustomTypeFixedPieces(board, squares)) << sz;
    }
}

TEST(CustomPositionType, RegisterOfACustomTypeCountsMenAndPositions)
{
    const TChessboard board = BoardFromFEN("7k/8/4p3/5P2/4P3/8/8/K6Q w - - 0 1");
    const CSquareSet fixed = SquareSetOf({"a1", "e4", "f5"});
    const std::uint64_t nKey = GetCustomTypeCode(board, fixed, CSquareSet{});
    TGlobalRegister reg(nKey, board, fixed);
    EXPECT_EQ(reg.m_sTypeName, "Qkp(e7)+Ka1+Pe4f5");
    EXPECT_EQ(reg.m_nTypeCode & 1, 1u);
    EXPECT_EQ(reg.GetMenCount(), 6);
    // Queen and black king over 61 free squares, the pawn on e7, e6 or e5.
    EXPECT_EQ(reg.GetPositionCount(), 61u * 61u * 3u);
    EXPECT_EQ(reg.m_aSquareRenumbering[MakeSquare(0, 0)], 255);
    EXPECT_EQ(reg.m_aSquareRenumbering[MakeSquare(1, 0)], 0);
    EXPECT_LT(reg.GetPieceTypeIndex(board), reg.GetPositionCount());
}

class CustomPositionTypeLookup : public precalc_test::CPrecalcTest {};

TEST_F(CustomPositionTypeLookup, BlockedPositionWithMoreThanFiveMenIsAnsweredByItsCustomType)
{
    // Nine men; White's king and pawns stand fixed, the queen, the black king and three
    // blocked black pawns are free.
    TChessboard board = BoardFromFEN("7k/8/5p2/4p1p1/4PP1P/8/8/K6Q w - - 0 1");
    board.pliesLeft = board.rootPlies = 9;
    TSearchContext context(&board);
    board.context = &context;
    context.m_chCustomTypeDecision = 0;

    CSquareSet fixed, second;
    const std::uint64_t nKey = GetPositionTypeCodeForLookup(board, fixed, second);
    ASSERT_NE(nKey, 0u);
    EXPECT_EQ(nKey & 1, 1u);
    const std::string sName = GetPositionTypeNameForLookup(board);
    EXPECT_EQ(sName, "Qkp(e7)p(f7)p(g7)+Ka1+Pe4f4h4");

    // The type's data file: every element "no mate" but the position's own (mate in 2).
    TGlobalRegister shape(nKey, board, fixed);
    const std::uint64_t nIndex = shape.GetPieceTypeIndex(board);
    ASSERT_LT(nIndex, shape.GetPositionCount());
    std::vector<std::uint8_t> data(shape.GetPositionCount(), 0);
    data[nIndex] = 2;
    precalc_test::WriteFileBytes(m_dir / "CustomPrecalc" / (GetPrecalcFileBaseName(sName) + ".precalc"), data);

    TGlobalRegister* pRegister = GetGlobalRegisterForPosition(nullptr, board);
    ASSERT_NE(pRegister, nullptr);
    EXPECT_EQ(pRegister->m_sTypeName, sName);
    EXPECT_EQ(pRegister->IsMateByIndex(board), 3);
    // The queen elsewhere is another element of the same type.
    TChessboard moved = board;
    moved.squares[MakeSquare(7, 0)] = 0;
    moved.squares[MakeSquare(6, 0)] = WHITE_QUEEN;
    EXPECT_EQ(pRegister->IsMateByIndex(moved), 0);
    MarkGlobalRegisterUsed(nullptr, pRegister, true);

    // Undecided, outside the root, the same position has no type (it is searched).
    context.m_chCustomTypeDecision = -1;
    board.pliesLeft = 7;
    EXPECT_EQ(GetPositionTypeCodeForLookup(board, fixed, second), 0u);
}
