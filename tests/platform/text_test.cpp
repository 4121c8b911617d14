#include "platform/text.h"

#include <gtest/gtest.h>

using platform::Utf8ToWide;
using platform::WideToUtf8;

TEST(Utf8, PolishAndUkrainianLettersRoundTrip)
{
    const std::wstring texts[] = {
        L"Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ",
        L"Ґанок, їжак, Є, І, щастя",
        L"",
        L"plain ascii",
        L"mat w 2 \u2654\u265A",
    };
    for (const auto& w : texts) {
        EXPECT_EQ(Utf8ToWide(WideToUtf8(w)), w);
    }
    EXPECT_EQ(WideToUtf8(L"ż"), "\xC5\xBC");
    EXPECT_EQ(WideToUtf8(L"Ї"), "\xD0\x87");
}

TEST(Utf8, CodePointOutsideBasicPlaneRoundTrips)
{
    const std::string utf8 = "\xF0\x9F\x98\x80";  // U+1F600
    EXPECT_EQ(WideToUtf8(Utf8ToWide(utf8)), utf8);
}

TEST(Utf8, BrokenInputBecomesReplacementCharacters)
{
    struct Case { std::string in; std::wstring out; };
    const Case cases[] = {
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xC5", L"\uFFFD"},                  // truncated at end
        {"\xC0\xAF", L"\uFFFD"},              // overlong slash
        {"\xED\xA0\x80x", L"\uFFFDx"},        // encoded surrogate
        {"\xE2\x82" "A", L"\uFFFD" "A"},      // sequence cut by an ASCII byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.in;
    }
}
