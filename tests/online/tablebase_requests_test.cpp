#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "canned_server.h"
#include "core/chessboard.h"
#include "online/lichess_client.h"
#include "online/tablebase_requests.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/test_util.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "registers/do_files.h"

namespace {

using online::test::CCannedServer;
using online::test::kSamplePage;
using online::test::TCannedReply;
using online::test::TestHttpOptions;
using platform::test::CScratchDir;
using platform::test::ReadText;

TChessboard MakeBoard(const char* szFen)
{
    TChessboard board;
    EXPECT_TRUE(board.SetFromFEN(szFen, nullptr, nullptr)) << szFen;
    board.pliesLeft = 1;
    return board;
}

const char* const kRootFen = "4k3/4P3/8/8/8/8/8/4K3 w - - 0 1";
const char* const kRootKey = "4k3/4P3/8/8/8/8/8/4K3_w_-_-_0_64";

struct TCall {
    std::string m_sKey;
    uint8_t m_chResult;
};

// A start directory of its own with the cache folder, an empty answer cache, a loopback
// server with the sample page, and the program's client pointed at it.
class TablebaseRequests : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.IsRunning());
        m_savedSettings = g_Settings;
        m_wsSavedStart = platform::GetStartDirectory();
        platform::SetStartDirectory(m_dir.Dir());
        platform::CreateDirectories(platform::BuildPath(L"SavedTmpSyzygyData"));
        platform::SetUiHost(&m_host);
        ClearDoFileEntries();
        g_bDoFilesReadOnly = false;
        g_Settings.LichessLevels = 1;
        g_Settings.LichessServerAddress = platform::Utf8ToWide(m_server.GetAddress());
        g_Settings.LichessRequestIntervalMs = 0;
        ResetOnlineTablebaseClient();
        m_server.SetBody(kSamplePage);
        m_root = MakeBoard(kRootFen);
        m_wsFile = GetTablebaseCacheFilePath(m_root);
    }
    void TearDown() override
    {
        // Detached requests end before the server and the settings go.
        for (int i = 0; i < 1000 && TablebaseRequestsInFlight.load() != 0; ++i)
            platform::Sleep(10);
        EXPECT_EQ(TablebaseRequestsInFlight.load(), 0u);
        ClearDoFileEntries();
        g_bDoFilesReadOnly = false;
        ResetOnlineTablebaseClient();
        platform::SetUiHost(nullptr);
        platform::SetStartDirectory(m_wsSavedStart);
        g_Settings = m_savedSettings;
    }

    // RequestTablebaseAnswer as the starters call it, with a client of short time-outs.
    uint8_t Request(const std::string& key, int16_t shProblemLevels = -1)
    {
        TablebaseRequestsInFlight.fetch_add(1);
        return RequestTablebaseAnswer(m_client, key, m_root, shProblemLevels, TablebaseAnswerLock,
                                      TablebaseAnswerCache, [this](const std::string& k, uint8_t r) {
                                          m_calls.push_back({k, r});
                                      });
    }

    // The cached entry of a key, copied under the lock.
    std::optional<TTablebaseAnswer> Cached(const std::string& key)
    {
        platform::CCriticalSectionScope scope(TablebaseAnswerLock);
        const auto it = FindTablebaseCacheEntry(key, TablebaseAnswerCache);
        if (it == TablebaseAnswerCache.end())
            return std::nullopt;
        return it->second;
    }

    CScratchDir m_dir;
    CCannedServer m_server;
    platform::CConsoleUiHost m_host;
    TSettings m_savedSettings;
    std::wstring m_wsSavedStart;
    TChessboard m_root;
    std::wstring m_wsFile;
    std::vector<TCall> m_calls;
    CLiChess m_client{m_server.GetAddress(), TestHttpOptions()};
};

TEST_F(TablebaseRequests, ValidAnswerIsCachedAndRecorded)
{
    EXPECT_EQ(Request("4k3/4P3/8/8/8/8/8/4K3 w - - 0 64"), TABLEBASE_ANSWERED);
    EXPECT_EQ(TablebaseRequestsInFlight.load(), 0u);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0].m_sKey, kRootKey);  // blanks written as '_'
    EXPECT_EQ(m_calls[0].m_chResult, TABLEBASE_ANSWERED);
    ASSERT_EQ(m_server.GetPaths().size(), 1u);
    EXPECT_EQ(m_server.GetPaths()[0], std::string("/standard?fen=") + kRootKey);

    const TTablebaseAnswer expected = ParseTablebaseAnswer(kSamplePage);
    EXPECT_EQ(Cached(kRootKey), expected);
    EXPECT_EQ(ReadText(m_wsFile), EncodeTablebaseRecord(kRootKey, expected));

    // A cache hit sends nothing, whatever the move number.
    EXPECT_EQ(Request("4k3/4P3/8/8/8/8/8/4K3_w_-_-_0_7"), TABLEBASE_ALREADY_KNOWN);
    EXPECT_EQ(m_server.GetRequestCount(), 1);
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_EQ(m_calls[1].m_chResult, TABLEBASE_ALREADY_KNOWN);

    // The recorded file fills a fresh cache without asking.
    ClearDoFileEntries();
    ASSERT_TRUE(LoadDoFile(m_root, true));
    EXPECT_EQ(Request(kRootKey), TABLEBASE_ALREADY_KNOWN);
    EXPECT_EQ(m_server.GetRequestCount(), 1);
    EXPECT_EQ(Cached(kRootKey), expected);
}

TEST_F(TablebaseRequests, FailuresLeaveOnlyThePendingMark)
{
    std::string manyMoves = R"({"category":"win","dtm":3,"dtz":1,"moves":[)";
    for (int i = 0; i < 300; ++i)
        manyMoves += std::string(i ? "," : "") + R"({"uci":"e1d1","category":"loss","dtm":-2})";
    manyMoves += "]}";
    TCannedReply slow{200, kSamplePage};
    slow.m_nDelayMs = 3000;
    TCannedReply cut{200, kSamplePage};
    cut.m_bCutBody = true;
    TCannedReply huge{200, std::string(70000, ' ') + kSamplePage};
    const std::pair<const char*, TCannedReply> cases[] = {
        {"404", {404, kSamplePage}},
        {"500", {500, kSamplePage}},
        {"slow", slow},
        {"cut", cut},
        {"invalid JSON", {200, "{\"category\":\"win\",,}"}},
        {"300 moves", {200, manyMoves}},
        {"huge", huge},
        {"no moves", {200, R"({"category":"win","dtm":3,"dtz":1})"}},
        {"move from equals to", {200, R"({"category":"win","dtm":3,"moves":[{"uci":"e1e1","category":"draw","dtm":0}]})"}},
        {"no category, no dtm", {200, R"({"category":"unknown","dtm":null,"moves":[]})"}},
    };
    int nFile = 0;
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        m_server.SetReply(reply);
        // Keys that differ before the move number.
        const std::string key = "8/8/8/8/8/8/k7/K7_w_-_-_" + std::to_string(++nFile) + "_64";
        const int nBefore = m_server.GetRequestCount();
        m_calls.clear();
        EXPECT_EQ(Request(key), TABLEBASE_NOT_ANSWERED);
        EXPECT_EQ(m_server.GetRequestCount(), nBefore + 1);
        ASSERT_EQ(m_calls.size(), 1u);
        EXPECT_EQ(m_calls[0].m_chResult, TABLEBASE_NOT_ANSWERED);
        const auto cached = Cached(key);
        ASSERT_TRUE(cached);
        EXPECT_FALSE(cached->HasMoveList());
        EXPECT_EQ(*cached, MakeTablebasePlaceholder());
        EXPECT_FALSE(platform::FileExists(m_wsFile));
        // The key is not asked again.
        EXPECT_EQ(Request(key), TABLEBASE_ALREADY_KNOWN);
        EXPECT_EQ(m_server.GetRequestCount(), nBefore + 1);
    }
    EXPECT_EQ(TablebaseRequestsInFlight.load(), 0u);
}

TEST_F(TablebaseRequests, ReadOnlyModeCachesButWritesNoFile)
{
    g_bDoFilesReadOnly = true;
    EXPECT_EQ(Request(kRootKey), TABLEBASE_ANSWERED);
    EXPECT_TRUE(Cached(kRootKey)->HasMoveList());
    EXPECT_FALSE(platform::FileExists(m_wsFile));
}

TEST_F(TablebaseRequests, SwitchedOffUnlessTheProblemSwitchesItOn)
{
    g_Settings.LichessLevels = -1;
    EXPECT_EQ(Request(kRootKey), TABLEBASE_NOT_ANSWERED);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(TablebaseRequestsInFlight.load(), 0u);
    EXPECT_FALSE(Cached(kRootKey));
    EXPECT_EQ(m_server.GetRequestCount(), 0);

    // The problem's own LICHESSLEVELS value switches it on for that problem.
    EXPECT_EQ(Request(kRootKey, 2), TABLEBASE_ANSWERED);
    EXPECT_EQ(m_server.GetRequestCount(), 1);
}

TEST_F(TablebaseRequests, GateOfTheStarters)
{
    TChessProblem problem;
    TChessboard position = MakeBoard(kRootFen);
    position.problem = &problem;
    const TChessboard eightPieces = MakeBoard("rnbqkbn1/8/8/8/8/8/8/4K3 w - - 0 1");
    const auto noCallback = [](const std::string&, uint8_t) {};

    struct TCase {
        int16_t m_shSetting;
        int16_t m_shProblem;
        bool m_bSearch;  // the search may ask
        bool m_bWindow;  // the board window may ask
    };
    const TCase cases[] = {
        {1, -1, true, true}, {0, -1, false, true}, {-1, -1, false, false}, {-1, 3, true, true}, {0, 2, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.m_shSetting) + " " + std::to_string(c.m_shProblem));
        g_Settings.LichessLevels = c.m_shSetting;
        problem.m_shLichessLevelsOption = c.m_shProblem;
        EXPECT_EQ(GetEffectiveLichessLevels(&problem), c.m_shProblem > 0 ? c.m_shProblem : c.m_shSetting);

        ClearDoFileEntries();
        int nBefore = m_server.GetRequestCount();
        EXPECT_EQ(QueryOnlineTablebaseSync(position), TABLEBASE_REFUSED);
        EXPECT_EQ(m_server.GetRequestCount(), nBefore + (c.m_bSearch ? 1 : 0));

        ClearDoFileEntries();
        nBefore = m_server.GetRequestCount();
        EXPECT_EQ(StartOnlineTablebaseRequest(position, noCallback),
                  c.m_bWindow ? TABLEBASE_THREAD_STARTED : TABLEBASE_REFUSED);
        for (int i = 0; i < 500 && TablebaseRequestsInFlight.load() != 0; ++i)
            platform::Sleep(10);
        EXPECT_EQ(m_server.GetRequestCount(), nBefore + (c.m_bWindow ? 1 : 0));
    }

    // Eight pieces: nothing is asked.
    g_Settings.LichessLevels = 1;
    const int nBefore = m_server.GetRequestCount();
    EXPECT_EQ(QueryOnlineTablebaseSync(eightPieces), TABLEBASE_REFUSED);
    EXPECT_EQ(StartOnlineTablebaseRequest(eightPieces, noCallback), TABLEBASE_REFUSED);
    EXPECT_EQ(AwaitRootTablebaseAnswer(eightPieces), TABLEBASE_REFUSED);
    EXPECT_EQ(m_server.GetRequestCount(), nBefore);
}

TEST_F(TablebaseRequests, SearchQueryFillsTheCacheForTheLookUp)
{
    TChessProblem problem;
    std::memcpy(problem.m_pRootBoard->squares, m_root.squares, 64);
    TChessboard position = MakeBoard("4k3/4P3/8/8/8/8/8/3K4 w - - 0 1");
    position.problem = &problem;
    EXPECT_EQ(QueryOnlineTablebaseSync(position), TABLEBASE_REFUSED);
    const std::optional<TTablebaseAnswer> answer = FindDoFileEntry(position);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, ParseTablebaseAnswer(kSamplePage));
    // Recorded in the file of the problem's root position.
    EXPECT_EQ(ReadText(m_wsFile),
              EncodeTablebaseRecord("4k3/4P3/8/8/8/8/8/3K4_w_-_-_0_64", ParseTablebaseAnswer(kSamplePage)));
}

TEST_F(TablebaseRequests, RootWaitGetsTheAnswerOrGivesUp)
{
    EXPECT_EQ(AwaitRootTablebaseAnswer(m_root), TABLEBASE_ANSWERED);
    EXPECT_TRUE(FindDoFileEntry(m_root));
    EXPECT_EQ(AwaitRootTablebaseAnswer(m_root), TABLEBASE_ALREADY_KNOWN);
    EXPECT_EQ(m_server.GetRequestCount(), 1);

    // A slow service: the root wait ends first, the request finishes on its own thread.
    TCannedReply slow{200, kSamplePage};
    slow.m_nDelayMs = 600;
    m_server.SetReply(slow);
    const TChessboard other = MakeBoard("4k3/4P3/8/8/8/8/8/5K2 w - - 0 1");
    EXPECT_EQ(AwaitRootTablebaseAnswer(other, 100), TABLEBASE_GAVE_UP);
    for (int i = 0; i < 500 && TablebaseRequestsInFlight.load() != 0; ++i)
        platform::Sleep(10);
    EXPECT_TRUE(FindDoFileEntry(other));
}

TEST_F(TablebaseRequests, StarterGivesUpWhileAnotherRequestStaysInFlight)
{
    TablebaseRequestsInFlight = 1;
    EXPECT_EQ(QueryOnlineTablebaseSync(m_root), TABLEBASE_GAVE_UP);
    EXPECT_EQ(TablebaseRequestsInFlight.load(), 1u);
    TablebaseRequestsInFlight = 0;
    EXPECT_EQ(m_server.GetRequestCount(), 0);
}

TEST_F(TablebaseRequests, CallbacksRunWithoutTheCacheLock)
{
    Request(kRootKey);
    std::vector<bool> lockFree;
    TablebaseRequestsInFlight.fetch_add(1);
    const auto probe = [&](const std::string&, uint8_t) {
        bool bFree = false;
        std::thread other([&] {
            bFree = TablebaseAnswerLock.TryEnter();
            if (bFree)
                TablebaseAnswerLock.Leave();
        });
        other.join();
        lockFree.push_back(bFree);
    };
    EXPECT_EQ(RequestTablebaseAnswer(m_client, kRootKey, m_root, -1, TablebaseAnswerLock, TablebaseAnswerCache,
                                     probe),
              TABLEBASE_ALREADY_KNOWN);
    TablebaseRequestsInFlight.fetch_add(1);
    EXPECT_EQ(RequestTablebaseAnswer(m_client, "4k3/4P3/8/8/8/8/8/2K5_w_-_-_0_64", m_root, -1, TablebaseAnswerLock,
                                     TablebaseAnswerCache, probe),
              TABLEBASE_ANSWERED);
    EXPECT_EQ(lockFree, (std::vector<bool>{true, true}));
}

TEST(TablebaseRequestsConcurrency, SearchThreadsAskOneAtATime)
{
    CScratchDir dir;
    CCannedServer server;
    ASSERT_TRUE(server.IsRunning());
    server.SetBody(kSamplePage);
    const TSettings saved = g_Settings;
    const std::wstring wsSavedStart = platform::GetStartDirectory();
    platform::SetStartDirectory(dir.Dir());
    platform::CreateDirectories(platform::BuildPath(L"SavedTmpSyzygyData"));
    ClearDoFileEntries();
    g_Settings.LichessLevels = 1;
    g_Settings.LichessServerAddress = platform::Utf8ToWide(server.GetAddress());
    g_Settings.LichessRequestIntervalMs = 0;
    ResetOnlineTablebaseClient();

    // Eight threads, two positions each, all different.
    std::atomic<int> nGaveUp{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < 2; ++r) {
                const std::string rank1 =
                    t == 0 ? std::string("K7") : std::to_string(t) + "K" + (t < 7 ? std::to_string(7 - t) : "");
                const std::string fen = "4k3/8/8/8/8/" + std::string(r ? "P7" : "8") + "/8/" + rank1 + " w - - 0 1";
                TChessboard board;
                if (!board.SetFromFEN(fen, nullptr, nullptr))
                    continue;
                board.pliesLeft = 1;
                if (QueryOnlineTablebaseSync(board) == TABLEBASE_GAVE_UP)
                    ++nGaveUp;
                (void)FindDoFileEntry(board);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(TablebaseRequestsInFlight.load(), 0u);
    EXPECT_EQ(server.GetRequestCount() + nGaveUp.load(), 16);
    {
        platform::CCriticalSectionScope scope(TablebaseAnswerLock);
        EXPECT_EQ(TablebaseAnswerCache.size(), size_t(server.GetRequestCount()));
    }

    ClearDoFileEntries();
    ResetOnlineTablebaseClient();
    platform::SetStartDirectory(wsSavedStart);
    g_Settings = saved;
}

}  // namespace
