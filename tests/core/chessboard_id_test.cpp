#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/chessboard_id.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

std::string TextOf(const uint8_t* squares) {
    TChessboardId id;
    id.FromBoard(squares);
    return id.ToAlphanum6();
}

bool IsIdAlphabet(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '(' || c == ')';
}

}  // namespace

TEST(ChessboardId, GoldenVectors) {
    uint8_t board[64] = {};
    TChessboardId id;
    id.FromBoard(board);
    EXPECT_EQ(id.bitCount, 64);
    EXPECT_EQ(id.ToAlphanum6(), "00000000000");

    board[0] = WHITE_KING;
    id.FromBoard(board);
    EXPECT_EQ(id.bitCount, 68);
    EXPECT_EQ(id.bits[0], 0x01);
    EXPECT_EQ(id.ToAlphanum6(), "100000000000");

    board[0] = BLACK_KNIGHT;
    id.FromBoard(board);
    EXPECT_EQ(id.bits[0], 0x17);  // 1, then index 11 least significant bit first
    std::string text = id.ToAlphanum6();
    EXPECT_EQ(text[0], 'n');
    EXPECT_EQ(text.size(), 12u);
}

TEST(ChessboardId, SizesOfFullBoards) {
    uint8_t start[64] = {0x48, 0x50, 0x44, 0x4C, 0x41, 0x44, 0x50, 0x48};
    for (int f = 0; f < 8; ++f) {
        start[8 + f] = WHITE_PAWN;
        start[48 + f] = BLACK_PAWN;
        start[56 + f] = uint8_t(start[f] ^ 0xC0);
    }
    TChessboardId id;
    id.FromBoard(start);
    EXPECT_EQ(id.bitCount, 192);
    EXPECT_EQ(id.ToAlphanum6().size(), 32u);

    uint8_t full[64];
    std::memset(full, BLACK_QUEEN, 64);
    id.FromBoard(full);
    EXPECT_EQ(id.bitCount, 320);
    std::string text = id.ToAlphanum6();
    EXPECT_EQ(text.size(), 54u);
    uint8_t back[64];
    TChessboardId parsed;
    EXPECT_FALSE(parsed.FromAlphanum6(text));  // 324 bits do not fit
    EXPECT_TRUE(parsed.FromAlphanum6(text.substr(0, 53)));
    EXPECT_THROW(parsed.ToSquares(back), ChessException);
}

TEST(ChessboardId, RoundTripOfRandomBoards) {
    std::mt19937 rng(11);
    const uint8_t codes[] = {0, 0, 0, WHITE_KING, BLACK_KING, WHITE_PAWN, BLACK_PAWN, WHITE_QUEEN, BLACK_QUEEN,
                             WHITE_ROOK, BLACK_ROOK, WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT};
    for (int round = 0; round < 200; ++round) {
        uint8_t board[64];
        for (uint8_t& s : board) s = codes[rng() % std::size(codes)];
        std::string text = TextOf(board);
        for (char c : text) ASSERT_TRUE(IsIdAlphabet(c)) << text;
        TChessboardId parsed;
        ASSERT_TRUE(parsed.FromAlphanum6(text));
        uint8_t back[64];
        parsed.ToSquares(back);  // the surplus bits of the text are ignored
        EXPECT_EQ(std::memcmp(back, board, 64), 0);
        TChessboard b;
        EXPECT_TRUE(b.SetSquaresFromIdText(text));
        EXPECT_EQ(std::memcmp(b.squares, board, 64), 0);
    }
}

TEST(ChessboardId, Failures) {
    uint8_t board[64] = {};
    board[9] = MARKED_BLACK_PAWN;
    TChessboardId id;
    try {
        id.FromBoard(board);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_EQ(e.m_sText, "Unknown figure code");
    }
    EXPECT_FALSE(id.FromAlphanum6("0 0"));
    EXPECT_FALSE(id.FromAlphanum6("00-0"));
    EXPECT_TRUE(id.FromAlphanum6(""));

    // 63 empty squares only.
    TChessboardId shortId;
    for (int i = 0; i < 63; ++i) shortId.AppendBit(false);
    uint8_t out[64];
    try {
        shortId.ToSquares(out);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_EQ(e.m_sText, "Wrong chessboard id");
    }
    // Piece index 12 is not used.
    TChessboardId bad;
    bad.AppendBit(true);
    for (int b = 0; b < 4; ++b) bad.AppendBit((12 >> b) & 1);
    for (int i = 0; i < 63; ++i) bad.AppendBit(false);
    try {
        bad.ToSquares(out);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_EQ(e.m_sText, "Unknown figure short code");
    }
    // A piece whose index is cut off by the end of the string.
    TChessboardId cut;
    for (int i = 0; i < 63; ++i) cut.AppendBit(false);
    cut.AppendBit(true);
    cut.AppendBit(false);
    EXPECT_THROW(cut.ToSquares(out), ChessException);

    TChessboardId full;
    for (int i = 0; i < 320; ++i) full.AppendBit(true);
    try {
        full.AppendBit(true);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_EQ(e.m_sText, "Exception in TChessboardId");
    }
    TChessboard b;
    b.squares[3] = WHITE_ROOK;
    EXPECT_FALSE(b.SetSquaresFromIdText("zz"));
    EXPECT_FALSE(b.SetSquaresFromIdText("a-b"));
    EXPECT_EQ(b.squares[3], WHITE_ROOK);
}

TEST(ChessboardId, FileStemsAndPaths) {
    uint8_t board[64] = {};
    TChessboardId id;
    id.FromBoard(board);
    EXPECT_EQ(id.GetFileStem(), "00000000000.");  // no letter: nothing after the dot

    board[0] = BLACK_KNIGHT;  // "n00000000000": one lower-case letter
    id.FromBoard(board);
    EXPECT_EQ(id.GetFileStem(), "n00000000000.0");

    // Upper-case letters set their bit: the code tells texts apart that differ in case only.
    board[0] = 0;
    board[63] = WHITE_QUEEN;
    id.FromBoard(board);
    std::string text = id.ToAlphanum6();
    std::string stem = id.GetFileStem();
    EXPECT_EQ(stem.substr(0, text.size() + 1), text + ".");
    for (char c : stem) EXPECT_TRUE(IsIdAlphabet(c) || c == '.');

    std::wstring path = id.GetTablebaseCachePath();
    std::wstring expected = platform::BuildPath(L"SavedTmpSyzygyData/" + platform::Utf8ToWide(stem) + L".lichess");
    EXPECT_EQ(path, expected);
    EXPECT_EQ(path.rfind(platform::GetStartDirectory(), 0), 0u);
    // The file lies directly in its folder below the start directory.
    std::wstring folder = platform::BuildPath(L"SavedTmpSyzygyData");
    ASSERT_EQ(path.rfind(folder, 0), 0u);
    std::wstring name = path.substr(folder.size() + 1);
    EXPECT_EQ(name.find_first_of(L"/\\"), std::wstring::npos);
    EXPECT_EQ(name, platform::Utf8ToWide(stem) + L".lichess");

    TChessboardId empty;
    empty.FromBoard(std::array<uint8_t, 64>{}.data());
    std::wstring noLetter = empty.GetTablebaseCachePath();
    EXPECT_NE(noLetter.find(L"00000000000..lichess"), std::wstring::npos);
}
