#include "problems/problem_text_lexer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/chess_exception.h"

namespace {

std::vector<std::string> Lexemes(const std::string& sText, bool bKeepSpecial)
{
    TTextCursor cursor(sText);
    std::vector<std::string> out;
    for (std::string s = NextLexem(cursor, false, bKeepSpecial); !s.empty(); s = NextLexem(cursor, false, bKeepSpecial))
        out.push_back(s);
    return out;
}

TEST(ProblemTextLexer, LexemesCommentsAndSpecialLines)
{
    const std::string text = "12 s#3 THREADS 4^2 /* block\n */ {\xA0:,\n//#TAGS\r\n//@other\n//@sortIndications: x\n// c\nend";
    EXPECT_EQ(Lexemes(text, false),
              (std::vector<std::string>{"12", "s", "#", "3", "THREADS", "4^2", "{", ":", ",", "end"}));
    EXPECT_EQ(Lexemes(text, true), (std::vector<std::string>{"12", "s", "#", "3", "THREADS", "4^2", "{", ":", ",",
                                                             "//#TAGS", "//@sortIndications: x", "end"}));
    TTextCursor cursor(std::string_view("a / b"));
    EXPECT_EQ(NextLexem(cursor), "a");
    EXPECT_THROW(NextLexem(cursor), ChessException);
    TTextCursor id(std::string_view(" :"));
    try {
        NextIdentifier(id);
        FAIL();
    } catch (const ChessException& s) {
        EXPECT_EQ(s.m_sText, "Alphanumeric identifier expected. Found: :");
    }
    EXPECT_EQ(ReadBoundedNumber("12ab", 0, 100), 12);
    EXPECT_EQ(ReadBoundedNumber("ab", 0, 100), 0);
    EXPECT_THROW(ReadBoundedNumber("101", 0, 100), ChessException);
}

TEST(ProblemTextLexer, MovesOfAMovesSection)
{
    TTextCursor cursor(std::string_view("e2-e4 Ng8:f6 e7-e8q 0-0 0-0-0 } A"));
    TMove m{};
    ASSERT_TRUE(ParseMoveText(nullptr, cursor, m, true));
    EXPECT_EQ(m, (TMove{12, 28, 0, 0}));
    ASSERT_TRUE(ParseMoveText(nullptr, cursor, m, false));
    EXPECT_EQ(m, (TMove{62, 45, 0, 0}));
    ASSERT_TRUE(ParseMoveText(nullptr, cursor, m, true));
    EXPECT_EQ(m, (TMove{52, 60, 12, 0}));
    ASSERT_TRUE(ParseMoveText(nullptr, cursor, m, false));
    EXPECT_EQ(m, (TMove{60, 62, 0, 0}));
    ASSERT_TRUE(ParseMoveText(nullptr, cursor, m, true));
    EXPECT_EQ(m, (TMove{4, 2, 0, 0}));
    const size_t nBefore = cursor.m_nPos;
    EXPECT_FALSE(ParseMoveText(nullptr, cursor, m, true));
    EXPECT_EQ(cursor.m_nPos, nBefore);

    TTextCursor bad(std::string_view("i2-e4"));
    try {
        ParseMoveText(nullptr, bad, m, true);
        FAIL();
    } catch (const ChessException& s) {
        EXPECT_EQ(s.m_sText, "Invalid 'from' position: i2");
    }
    TTextCursor badTo(std::string_view("e2-e9"));
    EXPECT_THROW(ParseMoveText(nullptr, badTo, m, true), ChessException);
}

TEST(ProblemTextLexer, SetsOfSquares)
{
    CSquareSet set = ParseSetOfSquares("e4, f5 e4\tA1");
    ASSERT_EQ(set.m_nCount, 3);
    EXPECT_EQ(set.m_aSquares[0], 28);
    EXPECT_EQ(set.m_aSquares[1], 37);
    EXPECT_EQ(set.m_aSquares[2], 0);
    EXPECT_EQ(ParseSetOfSquares("").m_nCount, 0);
    for (const char* sz : {"e4,", "e", "e4 x", "i1", "4e"}) {
        try {
            ParseSetOfSquares(sz);
            ADD_FAILURE() << sz;
        } catch (const ChessException& s) {
            EXPECT_EQ(s.m_sText, std::string("Error in ParseSetOfSquares: ") + sz);
        }
    }
    EXPECT_EQ(IntToString(-12), "-12");
}

}  // namespace
