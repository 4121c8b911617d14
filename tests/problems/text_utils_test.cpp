#include "problems/text_utils.h"

#include <gtest/gtest.h>

#include "problems/language.h"
#include "problems/settings.h"
#include "problems/text_link_segment.h"

namespace {

// Sets the language for one test and puts the old one back.
class CLanguageScope {
public:
    explicit CLanguageScope(int32_t nLanguageId) : m_nSaved(g_Settings.LanguageId)
    {
        g_Settings.LanguageId = nLanguageId;
    }
    ~CLanguageScope() { g_Settings.LanguageId = m_nSaved; }

private:
    int32_t m_nSaved;
};

}  // namespace

TEST(Language, SelectsByLanguageIdWithEnglishForUnknownValues)
{
    struct Case { int32_t id; const wchar_t* expected; };
    const Case cases[] = {
        {0, L"Ostrzeżenie"}, {1, L"Warning"}, {2, L"Увага"},
        {7, L"Warning"}, {-1, L"Warning"}, {3, L"Warning"},
    };
    const TLanguageText text{L"Ostrzeżenie", L"Warning", L"Увага"};
    for (const Case& c : cases) {
        CLanguageScope scope(c.id);
        EXPECT_EQ(GetLanguageId(), c.id == 0 || c.id == 2 ? c.id : 1) << c.id;
        EXPECT_STREQ(GetLanguageText(text), c.expected) << c.id;
        EXPECT_STREQ(GetLanguageText(L"Ostrzeżenie", L"Warning", L"Увага"), c.expected);
        EXPECT_STREQ(GetLanguageText("pl", "en", "uk"),
                     c.id == 0 ? "pl" : c.id == 2 ? "uk" : "en");
    }
}

TEST(TextConversion, NarrowIsUtf8AndNullGivesEmpty)
{
    EXPECT_EQ(WideToNarrow(L"mat w 2: Hetman ż"), "mat w 2: Hetman \xC5\xBC");
    EXPECT_EQ(NarrowToWide("\xD0\x87"), L"Ї");
    EXPECT_EQ(NarrowStringToWide(WideToNarrow(L"Ґанок їжак")), L"Ґанок їжак");
    EXPECT_EQ(WideCStringToNarrow(nullptr), "");
    EXPECT_EQ(NarrowToWide(nullptr), L"");
    EXPECT_EQ(ExceptionTextToWide("Illegal number of kings."), L"Illegal number of kings.");
    EXPECT_EQ(WideCStringToNarrow(L""), "");
}

TEST(TextSplit, SplitWideKeepsInnerEmptyPiecesButNoTrailingOne)
{
    struct Case { std::wstring text; std::vector<std::wstring> pieces; };
    const Case cases[] = {
        {L" a  b ", {L"", L"a", L"", L"b"}},
        {L"abc", {L"abc"}},
        {L"", {}},
        {L" ", {L""}},
        {L"a b", {L"a", L"b"}},
        {L"  ", {L"", L""}},
    };
    std::vector<std::wstring> out{L"stale"};
    for (const Case& c : cases) {
        SplitWide(c.text, L' ', out);
        EXPECT_EQ(out, c.pieces) << WideToNarrow(c.text);
    }
}

TEST(TextSplit, NarrowSplittersFollowTheirRules)
{
    std::vector<std::string> out{"stale"};
    SplitNarrowAtBlanks(" a  b ", out);
    EXPECT_EQ(out, (std::vector<std::string>{"", "a", "", "b"}));

    SplitNarrowAnyOf("a,b;;c;", ",;", out);
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "", "c"}));

    // KeepLast appends (does not empty the list) and always adds the piece after the
    // last separator.
    out = {"before"};
    SplitNarrowKeepLast("a;b;", ';', out);
    EXPECT_EQ(out, (std::vector<std::string>{"before", "a", "b", ""}));
    out.clear();
    SplitNarrowKeepLast("", ';', out);
    EXPECT_EQ(out, (std::vector<std::string>{""}));
    out.clear();
    SplitNarrowKeepLast("no separator", ';', out);
    EXPECT_EQ(out, (std::vector<std::string>{"no separator"}));
}

TEST(TextEdit, RemoveAndTrimCharacters)
{
    std::wstring text = L"-a-b--c-";
    RemoveCharW(text, L'-');
    EXPECT_EQ(text, L"abc");
    EXPECT_EQ(TrimCharW(L"**a*b**", L'*'), L"a*b");
    EXPECT_EQ(TrimCharW(L"****", L'*'), L"");
    EXPECT_EQ(TrimCharW(L"", L'*'), L"");
    EXPECT_EQ(TrimCharW(L" x ", L'*'), L" x ");
}

TEST(TextNumbers, PaddingAndFormatting)
{
    EXPECT_EQ(IntToStringZeroPadded(7, 3), "007");
    EXPECT_EQ(IntToStringZeroPadded(1234, 3), "1234");
    EXPECT_EQ(IntToStringZeroPadded(7, 0), "7");
    EXPECT_EQ(IntToStringZeroPadded(-7, 4), "00-7");
    EXPECT_EQ(IntToWString(-42), L"-42");
    EXPECT_EQ(PadTwoDigits(""), "00");
    EXPECT_EQ(PadTwoDigits("5"), "05");
    EXPECT_EQ(PadTwoDigits("123"), "123");
    g_nShownHeuristics = 0x8000101F;
    EXPECT_EQ(FormatShownHeuristicsHex(), "8000101fh");
    g_nShownHeuristics = 0;
    EXPECT_EQ(FormatShownHeuristicsHex(), "0h");
}

TEST(TextLinkSegments, ReplaceSegmentsTextRules)
{
    const TTextLinkSegments original = {
        MakeTextLinkSegment(L"See ", "", L""),
        MakeTextLinkSegment(L"P123", "https://example/P123", L""),
        MakeTextLinkSegment(L" and ", "", L""),
        MakeTextLinkSegment(L"Y45", "http://example/?id=45", L""),
    };

    // The same text: nothing to change.
    TTextLinkSegments segments = original;
    EXPECT_TRUE(ReplaceSegmentsText(segments, L"See P123 and Y45", false));
    EXPECT_EQ(segments.size(), 4u);

    // An edit inside the third segment with a link after it: refused unless forced.
    segments = original;
    EXPECT_FALSE(ReplaceSegmentsText(segments, L"See P123 or Y45", false));
    EXPECT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[2].m_wsText, L" and ");
    EXPECT_TRUE(ReplaceSegmentsText(segments, L"See P123 or Y45", true));
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[2].m_wsText, L" or Y45");
    EXPECT_EQ(segments[1].m_sUrl, "https://example/P123");

    // An edit in the last segment needs no force; a new text ending inside a segment
    // also stops the join there.
    segments = original;
    EXPECT_TRUE(ReplaceSegmentsText(segments, L"See P123 and Y4", false));
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[3].m_wsText, L"Y4");

    // Text added after the last segment is kept as a plain segment.
    segments = original;
    EXPECT_TRUE(ReplaceSegmentsText(segments, L"See P123 and Y45, Y46", false));
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_EQ(segments[3].m_wsText, L"Y45");
    EXPECT_EQ(segments[4].m_wsText, L", Y46");
    EXPECT_TRUE(segments[4].m_sUrl.empty());

    TTextLinkSegments list;
    AppendTextLinkSegment(list, MakeTextLinkSegment(L"t", "u", L"e"));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m_wsExtra, L"e");
}
