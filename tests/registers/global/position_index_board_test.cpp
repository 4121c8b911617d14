// The index routines and the type functions on the position record.
#include "core/chessboard.h"
#include "core/move.h"
#include "registers/global/global_register.h"
#include "registers/global/position_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

// A position from (square, FEN letter) pairs, set up as the program sets up positions.
TChessboard MakePosition(std::initializer_list<std::pair<const char*, char>> men)
{
    TChessboard board;
    for (const auto& [sSquare, cLetter] : men) {
        board.squares[String2Square(sSquare)] = LetterToPieceCode[static_cast<unsigned char>(cLetter)];
    }
    board.InitFromSquares(true);
    return board;
}

TEST(PositionTypeOfBoard, CodesAndNames)
{
    const TChessboard qqr = MakePosition({{"e1", 'K'}, {"e8", 'k'}, {"a1", 'Q'}, {"h1", 'Q'}, {"c5", 'r'}});
    EXPECT_EQ(GetPositionTypeCode(qqr), 558u);
    EXPECT_EQ(GetPositionTypeName(qqr), "QQr");
    CSquareSet fixed, capturable;
    EXPECT_EQ(GetPositionTypeCodeForLookup(qqr, fixed, capturable), 558u);
    EXPECT_EQ(fixed.m_nCount, 0);
    EXPECT_EQ(GetPositionTypeNameForLookup(qqr), "QQr");
    EXPECT_EQ(GetPrecalcFileBaseName(GetPositionTypeName(qqr)), "QQr_");

    const TChessboard mixed = MakePosition({{"a1", 'K'}, {"h8", 'k'}, {"b5", 'n'}, {"c4", 'P'}, {"d6", 'p'}, {"e4", 'B'}});
    EXPECT_EQ(GetPositionTypeName(mixed), "BPnp");
    EXPECT_EQ(GetPositionTypeCode(mixed), GetTypeCodeFromName("BPnp"));

    const TChessboard six = MakePosition(
        {{"a1", 'K'}, {"h8", 'k'}, {"b2", 'P'}, {"c2", 'P'}, {"d2", 'P'}, {"e7", 'p'}, {"f7", 'p'}, {"g7", 'p'}});
    EXPECT_EQ(GetPositionTypeCode(six), 0u);
    EXPECT_EQ(GetPositionTypeCodeForLookup(six, fixed, capturable), 0u);
}

TEST(PositionIndexOfBoard, PawnlessKingOnG6EndsOnC2)
{
    TGlobalRegister reg(GetTypeCodeFromName("Q"));
    const TChessboard board = MakePosition({{"g6", 'K'}, {"a1", 'k'}, {"e1", 'Q'}});
    // g6 -> b6 -> b3 -> c2 (place 5); a1 -> h8 -> h8 -> h8; e1 -> d1 -> d8 -> h4.
    EXPECT_EQ(reg.GetPieceTypeIndex(board), (31u * 64 + 63) * 10 + 5);
    EXPECT_EQ(reg.GetPositionIndex<0>(board), reg.GetPieceTypeIndex(board));
}

TEST(PositionIndexOfBoard, PawnTypeKingOnH1IsMirrored)
{
    TGlobalRegister reg(GetTypeCodeFromName("Pr"));
    const TChessboard board = MakePosition({{"h1", 'K'}, {"h8", 'k'}, {"g2", 'P'}, {"c3", 'r'}});
    // h1 -> a1 (0); h8 -> a8 (56); g2 -> b2 (pawn digit 1); c3 -> f3 (21).
    EXPECT_EQ(reg.GetPawnTypeIndex(board), ((1u * 64 + 21) * 64 + 56) * 32 + 0);
}

TEST(PositionIndexOfBoard, SwappedRooksShareTheIndex)
{
    TGlobalRegister reg(GetTypeCodeFromName("RR"));
    const TChessboard a = MakePosition({{"b1", 'K'}, {"h8", 'k'}, {"c4", 'R'}, {"f6", 'R'}});
    TChessboard b = a;
    std::swap(b.squares[String2Square("c4")], b.squares[String2Square("f6")]);
    EXPECT_EQ(reg.GetPieceTypeIndex(a), reg.GetPieceTypeIndex(b));
    EXPECT_EQ(reg.GetPieceTypeIndex(a), ((26u * 64 + 45) * 64 + 63) * 10 + 1);  // lower square first
}

TEST(PositionIndexOfBoard, SetUpFillsKingsAndWhiteCache)
{
    TGlobalRegister reg(GetTypeCodeFromName("QRRb"));
    ASSERT_TRUE(reg.BuildCombinationIndexes());
    // Queen e4, rooks {a8, h1} as one set, black bishop c6, black king g7, white king c2.
    const std::uint8_t aRooks[2] = {7, 56};
    const std::uint64_t nRooks = reg.m_vRunIndexes[1]->SquaresToIndex(aRooks);
    const std::uint64_t nIndex = (((28u * reg.m_vRunCounts[1] + nRooks) * 64 + 42) * 64 + 54) * 10 + 5;
    TChessboard board;
    board.whiteQueenSquare = 99;
    ASSERT_TRUE((reg.SetUpPositionFromIndex<0, 1>(nIndex, board)));
    EXPECT_EQ(board.squares[28], WHITE_QUEEN);
    EXPECT_EQ(board.squares[7], WHITE_ROOK);
    EXPECT_EQ(board.squares[56], WHITE_ROOK);
    EXPECT_EQ(board.squares[42], BLACK_BISHOP);
    EXPECT_EQ(board.squares[10], WHITE_KING);
    EXPECT_EQ(board.squares[54], BLACK_KING);
    EXPECT_EQ(board.whiteKingFile, 2);
    EXPECT_EQ(board.whiteKingRank, 1);
    EXPECT_EQ(board.blackKingFile, 6);
    EXPECT_EQ(board.blackKingRank, 6);
    EXPECT_EQ(board.whiteQueenSquare, 28);
    EXPECT_EQ(board.whiteRookSquares[0], 7);
    EXPECT_EQ(board.whiteRookSquares[1], 56);
    EXPECT_EQ(reg.GetPositionIndex<0>(board), nIndex);

    // Without the cache flag the cache slots are left alone.
    TChessboard plain;
    plain.whiteQueenSquare = 99;
    ASSERT_TRUE((reg.SetUpPositionFromIndex<0, 0>(nIndex, plain)));
    EXPECT_EQ(plain.whiteQueenSquare, 99);
    EXPECT_TRUE(std::equal(plain.squares, plain.squares + 64, board.squares));

    // Adjacent kings are refused.
    EXPECT_FALSE((reg.SetUpPositionFromIndex<0, 1>((28u * reg.m_vRunCounts[1] + nRooks) * 64 * 64 * 10 + 11 * 10 + 5,
                                                   board)));
}

// A custom type: its men walk the name; a black pawn with a reach square counts the steps
// it has advanced.
TEST(PositionIndexOfBoard, CustomTypeDigits)
{
    TGlobalRegister reg;
    reg.m_sTypeName = "kp(e4)+Ke1";
    reg.m_setFixedSquares = {4};  // e1
    std::uint8_t nFree = 0;
    for (std::uint8_t s = 0; s < 64; ++s) {
        reg.m_aSquareRenumbering[s] = reg.m_setFixedSquares.count(s) ? 255 : nFree++;
    }
    TChessboard board;
    board.squares[4] = WHITE_KING;
    board.squares[63] = BLACK_KING;
    board.squares[12] = BLACK_PAWN;  // e2: two steps below e4; e3 and e2 free, e1 fixed: radix 3
    board.whiteKingFile = 4;
    board.whiteKingRank = 0;
    board.blackKingFile = 7;
    board.blackKingRank = 7;
    EXPECT_EQ(reg.GetCustomPieceSquare(board, 0), 63);
    EXPECT_EQ(reg.GetCustomPieceSquare(board, 1), 12);
    EXPECT_EQ(reg.GetCustomTypeIndex(board), 62u * 3 + 2);
    EXPECT_EQ(reg.GetPawnTypeIndex(board), reg.GetCustomTypeIndex(board));
    EXPECT_EQ(reg.GetPieceTypeIndex(board), reg.GetCustomTypeIndex(board));

    // Two free pawns on one file: the upper one is the first letter.
    reg.m_sTypeName = "kpp(e6)+Ke1";
    board.squares[36] = BLACK_PAWN;  // e5
    EXPECT_EQ(reg.GetCustomPieceSquare(board, 1), 36);
    EXPECT_EQ(reg.GetCustomPieceSquare(board, 2), 12);
    EXPECT_EQ(reg.GetCustomTypeIndex(board), (62u * 63 + 35) * 5 + 4);

    // A pawn above its reach square has no index.
    reg.m_sTypeName = "kp(e1)+Ke1";
    EXPECT_EQ(reg.GetCustomTypeIndex(board), kNoPositionIndex);

    TGlobalRegister empty;
    empty.m_setFixedSquares = {0};
    EXPECT_EQ(empty.GetCustomTypeIndex(board), 0u);
}

}  // namespace
