#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/chess_exception.h"
#include "core/chessboard.h"

TEST(BoardTables, SquareNumbering) {
    EXPECT_EQ(String2Square("e4"), 28);
    EXPECT_EQ(String2Square("h8"), 63);
    EXPECT_EQ(String2Square("E4"), 28);
    EXPECT_EQ(SquareColor(28), 1);
    EXPECT_EQ(SquareColor(0), 0);
    EXPECT_EQ(String2Square("a1xyz"), 0);  // characters after the second are ignored
}

TEST(BoardTables, String2SquareRejectsOffBoardText) {
    for (const char* text : {"i1", "a9", "", "a", "11", "a0"}) {
        try {
            String2Square(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const ChessException& e) {
            EXPECT_EQ(e.m_sText, std::string("Error in String2Square() ") + text);
        }
    }
}

TEST(BoardTables, PieceCodeBits) {
    EXPECT_EQ(WHITE_QUEEN & 0x48, 0x48);
    EXPECT_EQ(WHITE_QUEEN & 0x44, 0x44);
    EXPECT_EQ(WHITE_KNIGHT & 0x0C, 0);
    EXPECT_TRUE(IsBlackPawnCode(BLACK_PAWN));
    EXPECT_TRUE(IsBlackPawnCode(MARKED_BLACK_PAWN));
    EXPECT_FALSE(IsBlackPawnCode(WHITE_PAWN));
    EXPECT_FALSE(IsBlackPawnCode(0x62));
}

static std::vector<int> JumpsOf(int square) {
    int c = KnightJumpClass[square];
    return std::vector<int>(KnightJumpOffsets[c], KnightJumpOffsets[c] + KnightJumpCount[c]);
}

TEST(BoardTables, KnightJumps) {
    EXPECT_EQ(JumpsOf(0), (std::vector<int>{10, 17}));
    EXPECT_EQ(JumpsOf(63), (std::vector<int>{-17, -10}));
    EXPECT_EQ(JumpsOf(27), (std::vector<int>{-17, -15, -10, -6, 6, 10, 15, 17}));
    // Every square: exactly its on-board jumps in ascending order, padded with the last.
    for (int sq = 0; sq < 64; ++sq) {
        std::vector<int> expected;
        for (int df = -2; df <= 2; ++df)
            for (int dr = -2; dr <= 2; ++dr)
                if (df * df + dr * dr == 5 && IsOnBoard(sq % 8 + df, sq / 8 + dr)) expected.push_back(8 * dr + df);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(JumpsOf(sq), expected) << "square " << sq;
        int c = KnightJumpClass[sq];
        for (int i = KnightJumpCount[c]; i < 8; ++i) EXPECT_EQ(KnightJumpOffsets[c][i], expected.back());
    }
}

TEST(BoardTables, PieceValuesAndLetters) {
    EXPECT_EQ(PieceCaptureWeight[WHITE_QUEEN & KIND_MASK], 9);
    EXPECT_EQ(PieceCaptureWeight[BLACK_KNIGHT & KIND_MASK], 3);
    EXPECT_EQ(PieceCaptureWeight[KIND_KING], 10);
    EXPECT_EQ(PieceRankValue[KIND_ROOK], 3);
    EXPECT_EQ(PieceRankValue[KIND_BISHOP], 2);
    EXPECT_EQ(PieceRankValue[3], 0);
    EXPECT_EQ(LetterToPieceCode['q'], BLACK_QUEEN);
    EXPECT_EQ(LetterToPieceCode['N'], WHITE_KNIGHT);
    EXPECT_EQ(LetterToPieceCode['x'], 0);
    EXPECT_EQ(PieceCodeToLetter[0], 'E');
    EXPECT_EQ(PieceCodeToLetter[0x43], 'E');
    EXPECT_EQ(PieceCodeToLetter[0xA2], 'e');
    EXPECT_EQ(PieceCodeToLetter[WHITE_KNIGHT], 'N');
    EXPECT_EQ(PieceCodeToLetter[BLACK_KING], 'k');
}

// The route record of origin a towards target b, as (square, new-direction) pairs.
static std::vector<std::pair<int, bool>> Route(int a, int b) {
    uint16_t e = QueenCheckSquareIndex[64 * b + a];
    const uint8_t* p = &QueenCheckSquareLists[e & 0x7FFF];
    std::vector<std::pair<int, bool>> out;
    for (int i = 1; i <= p[0]; ++i) out.push_back({p[i] & 63, (p[i] & 64) != 0});
    return out;
}

TEST(BoardTables, QueenCheckRoutesSpotValues) {
    const int a1 = 0, b1 = 1, c1 = 2, d1 = 3, h1 = 7, a2 = 8, b2 = 9, a3 = 16, b3 = 17, c3 = 18, a4 = 24,
              a8 = 56, h8 = 63, b8 = 57;
    EXPECT_EQ(QueenCheckSquareIndex[64 * b2 + a1], QUEEN_CHECK_NONE);
    EXPECT_EQ(QueenCheckSquareIndex[64 * a1 + a1], QUEEN_CHECK_NONE);
    EXPECT_EQ(QueenCheckSquareIndex[64 * c1 + a1], 0x8000);
    EXPECT_EQ(Route(a1, c1), (std::vector<std::pair<int, bool>>{{a3, true}, {b2, true}, {c3, false}}));
    EXPECT_EQ(QueenCheckSquareIndex[64 * d1 + a1], 0x8004);
    EXPECT_EQ(Route(a1, h8), (std::vector<std::pair<int, bool>>{{a8, true}, {h1, true}}));
    EXPECT_EQ(Route(a1, b3), (std::vector<std::pair<int, bool>>{
                                 {a2, true}, {a3, false}, {a4, false}, {b1, true}, {d1, false}, {b2, true}, {c3, false}}));
    EXPECT_TRUE(Route(b8, b1).empty());
    // a1 towards c3 is aligned and the record skips the a1-h8 diagonal both ways.
    uint16_t e = QueenCheckSquareIndex[64 * c3 + a1];
    EXPECT_TRUE(e & QUEEN_CHECK_ALIGNED);
    for (auto [sq, first] : Route(a1, c3)) EXPECT_NE(sq % 8, sq / 8) << sq;
}

TEST(BoardTables, QueenCheckRoutesWholeTable) {
    int none = 0, aligned = 0, empty = 0;
    uint32_t expectedOffset = 0;
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            uint16_t e = QueenCheckSquareIndex[64 * b + a];
            if (e == QUEEN_CHECK_NONE) {
                ++none;
                continue;
            }
            aligned += (e & QUEEN_CHECK_ALIGNED) != 0;
            // Records lie end to end in origin-major order.
            ASSERT_EQ(e & 0x7FFFu, expectedOffset);
            uint8_t n = QueenCheckSquareLists[expectedOffset];
            empty += n == 0;
            EXPECT_LE(n, 12);
            for (auto [sq, first] : Route(a, b)) {
                EXPECT_NE(sq, b);
                int df = sq % 8 - b % 8, dr = sq / 8 - b / 8;
                EXPECT_TRUE(df == 0 || dr == 0 || df == dr || df == -dr);
            }
            expectedOffset += 1u + n;
        }
    }
    EXPECT_EQ(none, 484);
    EXPECT_EQ(aligned, 1036);
    EXPECT_EQ(empty, 48);
    EXPECT_EQ(expectedOffset, QueenCheckSquareListsSize);
    EXPECT_EQ(QueenCheckSquareListsSize, 25924u);
}
