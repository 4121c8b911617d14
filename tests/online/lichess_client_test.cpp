#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canned_server.h"
#include "core/chessboard.h"
#include "online/json_reader.h"
#include "online/lichess_client.h"
#include "online/request_rate_limiter.h"

namespace {

using online::test::CCannedServer;
using online::test::kSamplePage;
using online::test::TCannedReply;
using online::test::TestHttpOptions;

const char* const kKey = "4k3/4P3/8/8/8/8/8/4K3_w_-_-_0_64";

void ExpectEmptyAnswer(const TTablebaseAnswer& answer)
{
    EXPECT_EQ(answer.m_chCategory, TABLEBASE_CATEGORY_NONE);
    EXPECT_EQ(answer.m_shDtm, TABLEBASE_DTM_NONE);
    EXPECT_EQ(answer.m_shMoveCount, TABLEBASE_NO_MOVE_LIST);
    EXPECT_TRUE(answer.m_vMoves.empty());
    EXPECT_FALSE(IsValidTablebaseAnswer(answer));
}

TEST(TablebaseParse, CategoryWords)
{
    const std::pair<const char*, int> cases[] = {
        {"win", 1},  {"cursed-win", 1}, {"loss", -1},     {"blessed-loss", -1}, {"draw", 0},
        {"Win", -2}, {"unknown", -2},   {"maybe-win", -2}, {"win ", -2},        {"", -2},
    };
    for (const auto& [word, category] : cases)
        EXPECT_EQ(ParseTablebaseCategory(word), category) << word;
}

TEST(TablebaseParse, DtzByte)
{
    const std::pair<int64_t, int> cases[] = {
        {0, 0},     {1, 1},     {254, 254}, {255, 254}, {300, 254}, {-3, 3},
        {-254, 254}, {-255, 255}, {-256, 255}, {70000, 254} /* 4464 after the cut */, {65535, 1},
    };
    for (const auto& [value, dtz] : cases)
        EXPECT_EQ(ParseTablebaseDtz(value), dtz) << value;
}

TEST(TablebaseParse, SamplePageFieldByField)
{
    const TTablebaseAnswer answer = ParseTablebaseAnswer(kSamplePage);
    EXPECT_EQ(answer.m_chCategory, TABLEBASE_WIN);
    EXPECT_EQ(answer.m_shDtm, 17);
    EXPECT_EQ(answer.m_chDtz, 1);
    ASSERT_EQ(answer.m_shMoveCount, 2);
    ASSERT_EQ(answer.m_vMoves.size(), 2u);
    // Each move keeps the values of its own object.
    const TTablebaseMove& promotion = answer.m_vMoves[0];
    EXPECT_EQ(promotion.m_move.from, 52);
    EXPECT_EQ(promotion.m_move.to, 60);
    EXPECT_EQ(promotion.m_move.kind, KIND_QUEEN);
    EXPECT_EQ(promotion.m_chCategory, TABLEBASE_LOSS);
    EXPECT_EQ(promotion.m_shDtm, -16);
    EXPECT_EQ(promotion.m_chDtz, 2);
    const TTablebaseMove& king = answer.m_vMoves[1];
    EXPECT_EQ(king.m_move.from, 4);
    EXPECT_EQ(king.m_move.to, 11);
    EXPECT_EQ(king.m_move.kind, 0);
    EXPECT_EQ(king.m_chCategory, TABLEBASE_DRAW);
    EXPECT_EQ(king.m_shDtm, TABLEBASE_DTM_NONE);
    EXPECT_EQ(king.m_chDtz, TABLEBASE_DTZ_NONE);
    EXPECT_TRUE(IsValidTablebaseAnswer(answer));
}

TEST(TablebaseParse, PositionValues)
{
    struct TCase {
        const char* m_szPage;
        int m_nCategory;
        int m_nDtm;
        int m_nDtz;
        int m_nMoves;
    };
    const TCase cases[] = {
        // "wdl" wins over "category", also when it is null.
        {R"({"wdl":null,"category":"win","dtm":5,"moves":[]})", -2, 5, 255, 0},
        {R"({"wdl":-2,"category":"win","dtm":-4,"dtz":-3,"moves":[]})", -1, -4, 3, 0},
        {R"({"wdl":0,"dtm":null,"moves":[]})", 0, -32768, 255, 0},
        // Blanks around values do not matter.
        {R"({ "category" : "draw" , "dtm" : 0 , "moves" : [ ] })", 0, 0, 255, 0},
        {R"({"category":"win","dtm":70000,"dtz":300,"moves":[]})", 1, 4464, 254, 0},
        {R"({"category":"loss","dtm":-2,"dtz":-255,"moves":[]})", -1, -2, 255, 0},
        // No "moves": the position's values with no move list.
        {R"({"category":"win","dtm":9,"dtz":2})", 1, 9, 2, -1},
        // No "dtm": none.
        {R"({"category":"cursed-win","dtz":101,"moves":[]})", 1, -32768, 101, 0},
        // A move list that cannot be read: count -1, the position's values stay.
        {R"({"category":"win","dtm":9,"moves":[{"uci":"a7a8k","category":"win","dtm":8}]})", 1, 9, 255, -1},
        {R"({"category":"win","dtm":9,"moves":[{"uci":"z9a8","category":"win","dtm":8}]})", 1, 9, 255, -1},
        {R"({"category":"win","dtm":9,"moves":[{"uci":"a7a8qq","category":"win","dtm":8}]})", 1, 9, 255, -1},
        {R"({"category":"win","dtm":9,"moves":[{"san":"a8=Q","category":"win","dtm":8}]})", 1, 9, 255, -1},
        {R"({"category":"win","dtm":9,"moves":{"uci":"a7a8q"}})", 1, 9, 255, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_szPage);
        const TTablebaseAnswer answer = ParseTablebaseAnswer(c.m_szPage);
        EXPECT_EQ(answer.m_chCategory, c.m_nCategory);
        EXPECT_EQ(answer.m_shDtm, c.m_nDtm);
        EXPECT_EQ(answer.m_chDtz, c.m_nDtz);
        EXPECT_EQ(answer.m_shMoveCount, c.m_nMoves);
        EXPECT_EQ(answer.m_vMoves.size(), size_t(std::max(0, c.m_nMoves)));
    }
}

TEST(TablebaseParse, MembersAreNotBorrowedFromTheNextMove)
{
    // The first move has no "dtm", the second has one: the list fails as a whole.
    const TTablebaseAnswer noDtm = ParseTablebaseAnswer(
        R"({"category":"win","dtm":3,"moves":[{"uci":"e1d1","category":"draw"},)"
        R"({"uci":"e1f1","category":"loss","dtm":-2}]})");
    EXPECT_EQ(noDtm.m_shMoveCount, -1);
    const TTablebaseAnswer noCategory = ParseTablebaseAnswer(
        R"({"category":"win","dtm":3,"moves":[{"uci":"e1d1","dtm":4},)"
        R"({"uci":"e1f1","category":"loss","dtm":-2}]})");
    EXPECT_EQ(noCategory.m_shMoveCount, -1);
    // A missing "dtz" is none for that move only.
    const TTablebaseAnswer noDtz = ParseTablebaseAnswer(
        R"({"category":"win","dtm":3,"moves":[{"uci":"e1d1","category":"draw","dtm":null},)"
        R"({"uci":"e1f1","category":"loss","dtm":-2,"dtz":-7}]})");
    ASSERT_EQ(noDtz.m_shMoveCount, 2);
    EXPECT_EQ(noDtz.m_vMoves[0].m_chDtz, 255);
    EXPECT_EQ(noDtz.m_vMoves[1].m_chDtz, 7);
}

std::string PageWithMoves(int nMoves)
{
    std::string page = R"({"category":"win","dtm":3,"dtz":1,"moves":[)";
    for (int i = 0; i < nMoves; ++i) {
        if (i)
            page += ",";
        page += R"({"uci":"e1d1","category":"loss","dtm":-2,"dtz":-1})";
    }
    return page + "]}";
}

TEST(TablebaseParse, MoveListIsBounded)
{
    EXPECT_EQ(ParseTablebaseAnswer(PageWithMoves(255)).m_shMoveCount, 255);
    for (int n : {256, 300, 1000}) {
        const TTablebaseAnswer answer = ParseTablebaseAnswer(PageWithMoves(n));
        EXPECT_EQ(answer.m_shMoveCount, -1) << n;
        EXPECT_EQ(answer.m_chCategory, 1);
        EXPECT_FALSE(IsValidTablebaseAnswer(answer));
    }
}

TEST(TablebaseParse, TextThatIsNotTheExpectedJsonIsNoAnswer)
{
    const std::string sample = kSamplePage;
    const std::string pages[] = {
        "",
        "No internet connection",
        sample.substr(0, sample.size() / 2),
        sample.substr(0, sample.size() - 1),
        sample + "x",
        "[" + sample + "]",
        R"({"category":"win","dtm":3,"moves":[],})",
        R"({"category":"win","dtm":"3","moves":[]})",
        R"({"category":7,"dtm":3,"moves":[]})",
        R"({"wdl":1.5,"dtm":3,"moves":[]})",
        R"({"dtm":3,"moves":[]})",
        R"({"category":"win","dtm":3,"dtz":true,"moves":[]})",
        std::string(100, '[') + std::string(100, ']'),
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page.substr(0, 60));
        ExpectEmptyAnswer(ParseTablebaseAnswer(page));
    }
}

TEST(JsonReader, ValuesAndBounds)
{
    const auto value = ReadJson(R"( {"a":[1,-0,2.5e3,true,false,null],"s":"x\"\u00e9\ud83d\ude00\n","a":2} )");
    ASSERT_TRUE(value);
    const nlohmann::json* a = FindJsonMember(*value, "a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 6u);  // the first of two equal names
    EXPECT_EQ(GetJsonInteger((*a)[0]), 1);
    EXPECT_EQ(GetJsonInteger((*a)[1]), 0);
    EXPECT_FALSE(GetJsonInteger((*a)[2]));
    EXPECT_FALSE(GetJsonInteger((*a)[3]));
    EXPECT_EQ(FindJsonMember(*value, "s")->get<std::string>(), "x\"\xC3\xA9\xF0\x9F\x98\x80\n");
    EXPECT_EQ(FindJsonMember(*value, "b"), nullptr);
    EXPECT_EQ(FindJsonMember(*a, "a"), nullptr);

    // Integers are signed 64-bit; beyond that they saturate, symmetrically.
    const std::pair<const char*, int64_t> integers[] = {
        {"9223372036854775807", INT64_MAX},   {"9223372036854775808", INT64_MAX},
        {"18446744073709551615", INT64_MAX},  {"99999999999999999999999", INT64_MAX},
        {"-9223372036854775807", -INT64_MAX}, {"-9223372036854775808", -INT64_MAX},
        {"-99999999999999999999999", -INT64_MAX},
    };
    for (const auto& [text, n] : integers)
        EXPECT_EQ(GetJsonInteger(*ReadJson(text)), n) << text;

    EXPECT_TRUE(ReadJson(std::string(32, '[') + std::string(32, ']')));
    EXPECT_FALSE(ReadJson(std::string(33, '[') + std::string(33, ']')));
    // A text that opens far more containers than the limit allows is refused.
    EXPECT_FALSE(ReadJson(std::string(100000, '[')));
    for (const char* bad : {"", "01", "1.", "-", "+1", "\"\\x\"", "\"\x01\"", "\"\\ud800\"", "[1 2]",
                            "{\"a\" 1}", "{1:2}", "tru", "nul", "\"abc", "[1,]", "{\"a\":1,}", "1 2",
                            "/**/1", "[1]//"}) {
        EXPECT_FALSE(ReadJson(bad)) << bad;
    }
}

TEST(JsonReader, RepeatedNamesKeepTheFirstMember)
{
    struct TCase {
        const char* m_szText;
        const char* m_szRead;  // the value read, written back compactly
    };
    const TCase cases[] = {
        {R"({"a":{"b":1},"a":{"c":[2,{"a":3}]},"d":4})", R"({"a":{"b":1},"d":4})"},
        {R"({"a":null,"a":[[1]],"a":"x"})", R"({"a":null})"},
        {R"([{"m":1,"m":2},{"m":3}])", R"([{"m":1},{"m":3}])"},
    };
    for (const TCase& c : cases) {
        const auto value = ReadJson(c.m_szText);
        ASSERT_TRUE(value) << c.m_szText;
        EXPECT_EQ(value->dump(), c.m_szRead) << c.m_szText;
    }
    // The dropped value still counts towards the nesting limit.
    EXPECT_FALSE(ReadJson(R"({"a":1,"a":)" + std::string(32, '[') + std::string(32, ']') + "}"));
}

TEST(TablebaseClient, AsksTheServerAndParsesTheAnswer)
{
    CCannedServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetBody(kSamplePage);
    CLiChess client(server.GetAddress(), TestHttpOptions());
    ASSERT_TRUE(client.IsConnected());
    const TTablebaseAnswer answer = client.GetTablebaseAnswer(kKey);
    EXPECT_EQ(answer, ParseTablebaseAnswer(kSamplePage));
    EXPECT_EQ(answer.m_shMoveCount, 2);
    ASSERT_EQ(server.GetPaths().size(), 1u);
    EXPECT_EQ(server.GetPaths()[0], std::string("/standard?fen=") + kKey);
    // The program's user agent, and no credentials.
    const std::string request = server.GetLastRequest();
    EXPECT_NE(request.find("User-Agent: InetURL:/1.0\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("Authorization"), std::string::npos) << request;
}

TEST(TablebaseClient, FailedExchangesAreNoAnswer)
{
    CCannedServer server;
    ASSERT_TRUE(server.IsRunning());
    CLiChess client(server.GetAddress(), TestHttpOptions());
    TCannedReply notFound{404, kSamplePage};
    TCannedReply serverError{500, kSamplePage};
    TCannedReply slow{200, kSamplePage};
    slow.m_nDelayMs = 3000;
    TCannedReply cut{200, kSamplePage};
    cut.m_bCutBody = true;
    TCannedReply invalid{200, "{\"category\":\"win\",\"dtm\":"};
    TCannedReply huge{200, PageWithMoves(2000)};  // beyond the 64 KiB bound
    const std::pair<const char*, TCannedReply> cases[] = {
        {"404", notFound}, {"500", serverError}, {"slow", slow},
        {"cut", cut},      {"invalid", invalid}, {"huge", huge},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.SetReply(reply);
        ExpectEmptyAnswer(client.GetTablebaseAnswer(kKey));
    }
    EXPECT_EQ(server.GetRequestCount(), 6);
}

TEST(TablebaseClient, NoConnectionSendsNothing)
{
    for (const char* address : {"", "ftp://127.0.0.1/", "http://user:pw@127.0.0.1/", "http://h/?q=1"}) {
        CLiChess client(address, TestHttpOptions());
        EXPECT_FALSE(client.IsConnected()) << address;
        ExpectEmptyAnswer(client.GetTablebaseAnswer(kKey));
    }
}

TEST(RequestRateLimiter, SpacesRequestsByTheInterval)
{
    uint64_t ullNow = 5000;
    std::vector<uint32_t> sleeps;
    CRequestRateLimiter limiter(
        1000, [&] { return ullNow; }, [&](uint32_t ms) { sleeps.push_back(ms); ullNow += ms; });
    EXPECT_EQ(limiter.ReserveSlot(0), 0u);  // the first request goes at once
    ullNow += 200;
    EXPECT_FALSE(limiter.ReserveSlot(799));  // its slot is 800 ms away: nothing taken
    EXPECT_EQ(limiter.ReserveSlot(800), 800u);
    EXPECT_EQ(limiter.ReserveSlot(5000), 1800u);  // the slot after that one
    ullNow += 5000;
    EXPECT_TRUE(limiter.WaitForSlot(0));  // long past the last slot
    ullNow += 300;
    EXPECT_TRUE(limiter.WaitForSlot(1000));
    EXPECT_EQ(sleeps, std::vector<uint32_t>{700});
}

TEST(RequestRateLimiter, ClientWaitsForItsSlotAndGivesUpBeyondTheTimeOut)
{
    CCannedServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetBody(kSamplePage);
    uint64_t ullNow = 0;
    std::vector<uint32_t> sleeps;
    CLiChess client(
        server.GetAddress(), TestHttpOptions(), 1000, [&] { return ullNow; },
        [&](uint32_t ms) { sleeps.push_back(ms); ullNow += ms; });
    EXPECT_EQ(client.GetTablebaseAnswer(kKey).m_shMoveCount, 2);
    ullNow += 300;
    EXPECT_EQ(client.GetTablebaseAnswer(kKey).m_shMoveCount, 2);
    EXPECT_EQ(sleeps, std::vector<uint32_t>{700});
    EXPECT_EQ(server.GetRequestCount(), 2);

    // A wait beyond the total time-out (800 ms) is no answer, and nothing is sent.
    CLiChess busy(
        server.GetAddress(), TestHttpOptions(), 60000, [&] { return ullNow; }, [&](uint32_t ms) { ullNow += ms; });
    EXPECT_EQ(busy.GetTablebaseAnswer(kKey).m_shMoveCount, 2);
    ExpectEmptyAnswer(busy.GetTablebaseAnswer(kKey));
    EXPECT_EQ(server.GetRequestCount(), 3);
}

}  // namespace
