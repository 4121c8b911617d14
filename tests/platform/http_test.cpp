#include <gtest/gtest.h>

#include <string>

#include "platform/http.h"
#include "platform/loopback_http_server.h"

namespace {

using platform::EHttpOutcome;
using platform::HttpGet;
using platform::THttpGetOptions;
using platform::test::CCannedServer;
using platform::test::CLoopbackHttpServer;
using platform::test::TCannedReply;

THttpGetOptions ShortOptions()
{
    THttpGetOptions options;
    options.m_nConnectTimeoutMs = 1000;
    options.m_nTotalTimeoutMs = 1500;
    options.m_nMaxBodyBytes = 4096;
    return options;
}

TEST(HttpAddress, Parts)
{
    struct TCase {
        const char* m_szUrl;
        bool m_bSecure;
        const char* m_szHost;
        uint16_t m_nPort;
        const char* m_szPath;
    };
    const TCase good[] = {
        {"https://tablebase.example.org/standard?fen=8/8", true, "tablebase.example.org", 443, "/standard?fen=8/8"},
        {"HTTP://127.0.0.1:8080", false, "127.0.0.1", 8080, "/"},
        {"http://[::1]:81/a", false, "::1", 81, "/a"},
        {"https://host?x=1", true, "host", 443, "/?x=1"},
    };
    for (const TCase& c : good) {
        SCOPED_TRACE(c.m_szUrl);
        const auto address = platform::ParseHttpAddress(c.m_szUrl);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->m_bSecure, c.m_bSecure);
        EXPECT_EQ(address->m_sHost, c.m_szHost);
        EXPECT_EQ(address->m_nPort, c.m_nPort);
        EXPECT_EQ(address->m_sPathAndQuery, c.m_szPath);
    }
    const char* const bad[] = {
        "ftp://host/",          "file:///etc/passwd", "http://user:pw@host/", "http://:80/",
        "http://host:0/",       "http://host:65536/", "http://host:8x/",       "http://ho st/",
        "http://host/a b",      "http://host/#frag",  "http://[::1/",          "host/path",
        "http://host\r\nX: y/", "http://host:/",      "",
    };
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(platform::ParseHttpAddress(url));
        EXPECT_EQ(HttpGet(url, ShortOptions()).m_outcome, EHttpOutcome::BadAddress);
    }
}

class HttpGetTest : public ::testing::Test {
protected:
    void SetReply(TCannedReply reply) { m_server.SetReply(std::move(reply)); }
    CCannedServer m_server;
};

TEST_F(HttpGetTest, BodyAndStatus)
{
    ASSERT_TRUE(m_server.IsRunning());
    SetReply({200, "{\"dtm\":5}"});
    auto response = HttpGet(m_server.GetAddress() + "standard?fen=8/8/8_w_-_-_0_64", ShortOptions());
    EXPECT_EQ(response.m_outcome, EHttpOutcome::Completed);
    EXPECT_EQ(response.m_nStatusCode, 200);
    EXPECT_EQ(response.m_sBody, "{\"dtm\":5}");
    EXPECT_TRUE(response.IsOk());
    ASSERT_EQ(m_server.GetPaths().size(), 1u);
    EXPECT_EQ(m_server.GetPaths()[0], "/standard?fen=8/8/8_w_-_-_0_64");

    for (int nStatus : {404, 500, 301}) {
        SetReply({nStatus, "{\"error\":1}"});
        response = HttpGet(m_server.GetAddress(), ShortOptions());
        EXPECT_EQ(response.m_outcome, EHttpOutcome::Completed);
        EXPECT_EQ(response.m_nStatusCode, nStatus);
        EXPECT_FALSE(response.IsOk());
    }

    // A body of exactly the bound is whole.
    SetReply({200, std::string(4096, 'x')});
    response = HttpGet(m_server.GetAddress(), ShortOptions());
    EXPECT_TRUE(response.IsOk());
    EXPECT_EQ(response.m_sBody.size(), 4096u);
}

TEST_F(HttpGetTest, FailuresAreNoAnswer)
{
    ASSERT_TRUE(m_server.IsRunning());
    struct TCase {
        const char* m_szName;
        TCannedReply m_reply;
        EHttpOutcome m_outcome;
    };
    TCannedReply cut{200, "{\"category\":\"win\",\"dtm\":3}"};
    cut.m_bCutBody = true;
    TCannedReply slow{200, "{}"};
    slow.m_nDelayMs = 2500;
    TCannedReply huge{200, std::string(1000, 'x')};
    huge.m_nRepeatBody = 5;
    TCannedReply hugeNoLength = huge;
    hugeNoLength.m_bNoLength = true;
    hugeNoLength.m_nRepeatBody = 3000;
    const TCase cases[] = {
        {"cut body", cut, EHttpOutcome::TransferFailed},
        {"slow server", slow, EHttpOutcome::TimedOut},
        {"huge body", huge, EHttpOutcome::BodyTooLarge},
        {"huge body without length", hugeNoLength, EHttpOutcome::BodyTooLarge},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_szName);
        SetReply(c.m_reply);
        const auto response = HttpGet(m_server.GetAddress(), ShortOptions());
        EXPECT_EQ(response.m_outcome, c.m_outcome);
        EXPECT_FALSE(response.IsOk());
        EXPECT_TRUE(response.m_sBody.empty());
    }
}

TEST_F(HttpGetTest, HttpsNeverFallsBackToPlainText)
{
    ASSERT_TRUE(m_server.IsRunning());
    SetReply({200, "{}"});
    // The loopback server speaks plain HTTP: the TLS handshake fails and nothing is read.
    const auto response =
        HttpGet("https://127.0.0.1:" + std::to_string(m_server.GetPort()) + "/", ShortOptions());
    EXPECT_NE(response.m_outcome, EHttpOutcome::Completed);
    EXPECT_FALSE(response.IsOk());
    EXPECT_TRUE(response.m_sBody.empty());
}

TEST(HttpGet, RefusedConnection)
{
    uint16_t nPort = 0;
    {
        CLoopbackHttpServer closed([](const std::string&) { return TCannedReply{}; });
        nPort = closed.GetPort();
    }
    ASSERT_NE(nPort, 0);
    const auto response = HttpGet("http://127.0.0.1:" + std::to_string(nPort) + "/", ShortOptions());
    EXPECT_EQ(response.m_outcome, EHttpOutcome::ConnectFailed);
    EXPECT_FALSE(response.IsOk());
}

}  // namespace
