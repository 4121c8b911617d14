#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "core/figure_letters.h"
#include "platform/narrow_text.h"

TEST(NarrowText, TrimSpaces) {
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimSpaces("   "), "");
    EXPECT_EQ(TrimSpaces(""), "");
    EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");  // blanks only
}

TEST(NarrowText, ToAlphanum5) {
    uint8_t ff = 0xFF;
    EXPECT_EQ(ToAlphanum5(&ff, 8), "v7");
    uint8_t bytes[2] = {0x00, 0x00};
    EXPECT_EQ(ToAlphanum5(bytes, 0), "");
    EXPECT_EQ(ToAlphanum5(bytes, 11), "000");
    uint8_t ten = 10;
    EXPECT_EQ(ToAlphanum5(&ten, 5), "a");
}

TEST(NarrowText, LetterCaseCode) {
    EXPECT_EQ(GetLetterCaseCode("0123()"), "");
    EXPECT_EQ(GetLetterCaseCode("a"), "0");
    EXPECT_EQ(GetLetterCaseCode("A"), "1");
    EXPECT_EQ(GetLetterCaseCode("1aB2c"), "2");        // bits 0, 1, 0
    EXPECT_EQ(GetLetterCaseCode("ABCDEFGH"), "v7");  // eight upper-case letters
    EXPECT_NE(GetLetterCaseCode("abC"), GetLetterCaseCode("aBc"));
}

TEST(FigureLetters, EnglishAndPolishLetters) {
    const std::pair<char, uint8_t> cases[] = {{'K', 1},  {'k', 1},  {'P', 2},  {'p', 2},  {'B', 4},  {'g', 4},
                                              {'R', 8},  {'W', 8},  {'w', 8},  {'Q', 12}, {'H', 12}, {'h', 12},
                                              {'N', 16}, {'s', 16}, {'S', 16}, {'n', 16}};
    for (auto [letter, kind] : cases) EXPECT_EQ(FigureLetterToKind(letter), kind) << letter;
    for (char bad : {'X', 'e', '1', ' '}) {
        try {
            FigureLetterToKind(bad);
            ADD_FAILURE() << bad;
        } catch (const ChessException& e) {
            EXPECT_EQ(e.m_sText, std::string("Unknown figure letter: ") + bad);
        }
    }
}
