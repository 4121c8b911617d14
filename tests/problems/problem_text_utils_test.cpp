#include "problems/problem_text_utils.h"

#include <gtest/gtest.h>

#include "problems/settings.h"

TEST(FindYearInText, ReturnsTheDelimiterBeforeTheYear)
{
    struct Case { const wchar_t* text; size_t start; int64_t expected; };
    const Case cases[] = {
        {L"1999 Schwalbe", 0, -1},            // no delimiter before a year at the start
        {L"Schwalbe 1999", 0, 8},             // blank
        {L"Schwalbe\t1999", 0, 8},            // tab
        {L"Die Schwalbe (1999)", 0, 13},      // opening parenthesis
        {L"Heft 12/1999", 0, 7},              // slash
        {L"x|1999", 0, 1},                    // "|" counts as a delimiter
        {L"x ||999", 0, 2},                   // and as the first digit: the caller rejects it
        {L"x 3999", 0, -1},                   // the first digit is 1, 2 or "|"
        {L"x 199", 0, -1},                    // four digits needed
        {L"a 1901 b 2002", 0, 1},
        {L"a 1901 b 2002", 2, 8},             // searched from the start index on
        {L"a 1901 b 2002", 9, -1},
        {L"a 1901", 100, -1},                 // a start past the end finds nothing
        {L"", 0, -1},
        {L"a\u00a01999", 0, 1},               // non-ASCII white space of the pattern's \s
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindYearInText(c.text, c.start), c.expected) << testing::PrintToString(std::wstring(c.text));
}

TEST(ReadTokenAfterColon, TakesTheTokenAfterTheFirstColon)
{
    EXPECT_EQ(ReadTokenAfterColon(L"Meson:   1234 (fen)"), L"1234");
    EXPECT_EQ(ReadTokenAfterColon(L"a:b:c d"), L"b:c");
    EXPECT_EQ(ReadTokenAfterColon(L"no colon here"), L"no");
    EXPECT_EQ(ReadTokenAfterColon(L"trailing:"), L"");
    EXPECT_EQ(ReadTokenAfterColon(L"Źródło: Łódź 1999"), L"Łódź");
}

TEST(ReadDatabaseIdFromLine, RecognisesPdbYacpdbAndMesonReferences)
{
    struct Case { const wchar_t* line; const wchar_t* expected; };
    const Case cases[] = {
        {L"Die Schwalbe 1999 P1234567", L"P1234567"},
        {L"Die Schwalbe 1999 4567", L"Y4567"},
        {L"Die Schwalbe 1999 P", L""},            // P alone falls through
        {L"Die Schwalbe 12ab", L""},              // digits mixed with letters
        {L"Die Schwalbe 1999 ", L"Y1999"},        // a blank at the end adds no word
        {L"Schwalbe  ", L""},                     // two blanks: the last word is empty
        {L"", L""},
        {L"Meson: 42 (8/8/8/8/8/8/8/K1k5 w - - 0 1)", L"M42"},
        {L"42 (8/8/8/8/8/8/8/K1k5 w - - 0 1)", L"M42"},  // no colon: the first token
        {L"Meson: 42 (not a fen)", L""},
        {L"Meson: 42 )8/8/8/8/8/8/8/K1k5 w - - 0 1(", L""},  // ")" before "("
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDatabaseIdFromLine(c.line), c.expected) << testing::PrintToString(std::wstring(c.line));
}

TEST(GetMateQualityText, NamesModelAndIdealMatesInEachLanguage)
{
    const int32_t nSaved = g_Settings.LanguageId;
    struct Case { int32_t language; uint8_t code; const wchar_t* expected; };
    const Case cases[] = {
        {1, 0, L""}, {1, 1, L""}, {1, 2, L" model mate"}, {1, 3, L" ideal mate"}, {1, 4, L" model mate"},
        {1, 255, L" model mate"}, {0, 2, L" mat wzorowy"}, {0, 3, L" mat idealny"},
        {2, 2, L" зразковий мат"}, {2, 3, L" ідеальний мат"}, {5, 3, L" ideal mate"}, {2, 1, L""},
    };
    for (const Case& c : cases) {
        g_Settings.LanguageId = c.language;
        EXPECT_EQ(GetMateQualityText(c.code), c.expected) << c.language << " " << int(c.code);
    }
    g_Settings.LanguageId = nSaved;
}
