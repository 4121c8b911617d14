#include "problems/description_links.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "problems/settings.h"

namespace {

// Every endpoint gets a known base for the test; the settings are put back afterwards.
class DescriptionLinks : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = g_Settings.LinkEndpointBase;
        g_Settings.LinkEndpointBase = {L"http://y.test", L"https://p.test", L"http://a.test",
                                       L"http://m.test", L"https://g.test", L"https://s.test"};
    }
    void TearDown() override { g_Settings.LinkEndpointBase = m_saved; }

    std::array<std::wstring, 6> m_saved;
};

struct TSeg {
    std::wstring text;
    std::string url;
};

std::vector<TSeg> Split(const std::wstring& ws, bool* pResult = nullptr)
{
    TTextLinkSegments segments;
    const bool b = SplitTextIntoLinks(ws, segments);
    if (pResult)
        *pResult = b;
    std::vector<TSeg> out;
    std::wstring joined;
    for (const TTextLinkSegment& s : segments) {
        out.push_back({s.m_wsText, s.m_sUrl});
        joined += s.m_wsText;
        EXPECT_TRUE(s.m_wsExtra.empty());
    }
    if (b) {
        EXPECT_EQ(joined, ws);  // the segments give the description back
    }
    return out;
}

void ExpectSegments(const std::vector<TSeg>& got, const std::vector<TSeg>& expected, const std::wstring& text)
{
    ASSERT_EQ(got.size(), expected.size()) << testing::PrintToString(text);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, expected[i].text) << i << " of " << testing::PrintToString(text);
        EXPECT_EQ(got[i].url, expected[i].url) << i << " of " << testing::PrintToString(text);
    }
}

}  // namespace

TEST_F(DescriptionLinks, EachReferenceKindLinksToItsEndpoint)
{
    struct Case { const wchar_t* text; const char* url; };
    const Case cases[] = {
        {L"P1234567", "https://p.test/search.jsp?expression=PROBID='P1234567'"},
        {L"Y123", "http://y.test/?id=123"},
        {L"YACPDB=123", "http://y.test/?id=123"},
        {L"yacpdb=123", "http://y.test/?id=123"},
        {L"A77", "http://a.test/search5.php?spalten=ProblemNr&search=77"},
        {L"M9", "http://m.test/meson/pidsearch.pl?pid=9&type=search"},
        {L"G5", "https://g.test/comment.pl?t=2&k=5"},
        {L"S31", "https://s.test/en/competitions/standard/annual/annual.php?ELEMENT_ID=31"},
        {L"http://x.org/a?b=1", "http://x.org/a?b=1"},
        {L"HTTPS://X.org/(a)", "HTTPS://X.org/(a)"},
    };
    for (const Case& c : cases) {
        bool b = false;
        ExpectSegments(Split(c.text, &b), {{c.text, c.url}}, c.text);
        EXPECT_TRUE(b);
    }
}

TEST_F(DescriptionLinks, SplitsTextAroundReferences)
{
    ExpectSegments(Split(L"(P123)"),
                   {{L"(", ""}, {L"P123", "https://p.test/search.jsp?expression=PROBID='P123'"}, {L")", ""}},
                   L"(P123)");
    // Two references written together: the rest after the first is a new text.
    ExpectSegments(Split(L"Y123P456"),
                   {{L"Y123", "http://y.test/?id=123"},
                    {L"P456", "https://p.test/search.jsp?expression=PROBID='P456'"}},
                   L"Y123P456");
    // An address ends before a comma; parentheses belong to it.
    ExpectSegments(Split(L"see http://x.org/a(1), more"),
                   {{L"see ", ""}, {L"http://x.org/a(1)", "http://x.org/a(1)"}, {L", more", ""}},
                   L"see http://x.org/a(1), more");
    ExpectSegments(Split(L"Die Schwalbe 1999, yacpdb=42 end"),
                   {{L"Die Schwalbe 1999, ", ""}, {L"yacpdb=42", "http://y.test/?id=42"}, {L" end", ""}},
                   L"Die Schwalbe 1999, yacpdb=42 end");
}

TEST_F(DescriptionLinks, NoReferenceGivesNoSegment)
{
    for (const wchar_t* text : {L"p1234", L"XP123", L"P 123", L"P", L"YACPDB=", L"YACPDB=x1", L"HTTP",
                                L"http:/", L"xhttp://a.org", L"", L"plain text 1999"}) {
        bool b = true;
        EXPECT_TRUE(Split(text, &b).empty()) << testing::PrintToString(std::wstring(text));
        EXPECT_FALSE(b);
    }
}

TEST_F(DescriptionLinks, AddressesWithoutHostOrBaseStayPlainText)
{
    // The scheme alone is a reference, but no address a browser is given.
    ExpectSegments(Split(L"http:// x"), {{L"http://", ""}, {L" x", ""}}, L"http:// x");
    // A letter whose base is not an http or https address gives plain text.
    for (const wchar_t* wsBase : {L"", L"file:///etc", L"javascript:alert(1)", L"http:///x"}) {
        g_Settings.LinkEndpointBase[0] = wsBase;
        ExpectSegments(Split(L"Y12"), {{L"Y12", ""}}, L"Y12");
    }
}

TEST_F(DescriptionLinks, AddressCharactersOutsideAsciiAreEncoded)
{
    ExpectSegments(Split(L"http://x.org/Łódź"), {{L"http://x.org/Łódź", "http://x.org/%C5%81%C3%B3d%C5%BA"}},
                   L"http://x.org/Łódź");
    EXPECT_EQ(EncodeLinkAddress(L"a b\"<>{|}\\^`%"), "a%20b%22%3C%3E%7B%7C%7D%5C%5E%60%");
    // Only digits of a reference ever enter a database address.
    EXPECT_EQ(BuildDatabaseLinkAddress(L'Y', "12a"), "");
    EXPECT_EQ(BuildDatabaseLinkAddress(L'X', "12"), "");
}

TEST_F(DescriptionLinks, SplitTextAtUrlTakesTheAddressToTheNextBlank)
{
    TTextLinkSegments segments;
    // Glued to a word: no reference for the full splitter, but an address here, commas included.
    const std::wstring text = L"seexhttp://a.org/x,y z";
    EXPECT_FALSE(SplitTextIntoLinks(text, segments));
    ASSERT_TRUE(SplitTextAtUrl(text, segments));
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].m_wsText, L"seex");
    EXPECT_EQ(segments[1].m_wsText, L"http://a.org/x,y");
    EXPECT_EQ(segments[1].m_sUrl, "http://a.org/x,y");
    EXPECT_EQ(segments[2].m_wsText, L" z");

    // An http address is preferred to an earlier https one.
    segments.clear();
    ASSERT_TRUE(SplitTextAtUrl(L"https://a.org then http://b.org", segments));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].m_wsText, L"https://a.org then ");
    EXPECT_EQ(segments[1].m_sUrl, "http://b.org");

    segments.clear();
    EXPECT_FALSE(SplitTextAtUrl(L"no address", segments));
    EXPECT_TRUE(segments.empty());
}

TEST(DescriptionLinkSettings, EndpointBasesAreReadFromTheSettingsFile)
{
    TSettings defaults;
    EXPECT_EQ(defaults.LinkEndpointBase[0], L"http://www.yacpdb.org");
    EXPECT_EQ(defaults.LinkEndpointBase[1], L"https://pdb.dieschwalbe.de");
}
