// The year pattern of problem descriptions against JavaScript's RegExp (node): both must
// find the same first match on every text of the table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "problems/problem_text_utils.h"
#include "peer_requirement.h"

namespace {

// The text as a JavaScript string literal with \u escapes.
std::string JsLiteral(const std::wstring& ws)
{
    std::string s = "\"";
    char sz[8];
    for (wchar_t c : ws) {
        std::snprintf(sz, sizeof sz, "\\u%04x", static_cast<unsigned>(c) & 0xFFFF);
        s += sz;
    }
    return s + "\"";
}

}  // namespace

TEST(YearPatternPeer, AgreesWithJavaScriptRegExp)
{
    if (std::system("node --version > /dev/null 2>&1") != 0)
        QUARNEL_PEER_MISSING("node is not installed");
    const std::vector<std::wstring> texts = {
        L"1999", L" 1999", L"a 1999", L"a\t1999", L"(1999)", L"x/2001", L"x |999", L"x||999",
        L"x 3999", L"x 19", L"x\n2010", L"x\r2010", L"x\v2010", L"x\f2010", L"x\u00a02010",
        L"x\u16802010", L"x\u20002010", L"x\u200a2010", L"x\u200b2010", L"x\u20282010",
        L"x\u20292010", L"x\u202f2010", L"x\u205f2010", L"x\u30002010", L"x\ufeff2010",
        L"x\u00852010", L"x\u180e2010", L"x\\2010", L"x[2010", L"x)2010", L"x 1a99 2000",
        L"Schwalbe 12/1999, 1. Preis", L"x 2|99", L"x 1|99", L"Łódź 1905", L"x\u00ad1999",
    };
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("quarnel_year_pattern_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".js");
    {
        std::ofstream out(script);
        out << "const r = /[\\s|\\t|\\(\\/][1|2][0-9][0-9][0-9]/;\nconst t = [";
        for (const std::wstring& ws : texts)
            out << JsLiteral(ws) << ",\n";
        out << "];\nfor (const s of t) console.log(s.search(r));\n";
    }
    FILE* pipe = popen(("node " + script.string()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<long> answers;
    long n;
    while (std::fscanf(pipe, "%ld", &n) == 1)
        answers.push_back(n);
    pclose(pipe);
    std::filesystem::remove(script);
    ASSERT_EQ(answers.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(FindYearInText(texts[i], 0), answers[i]) << "text " << i;
}
