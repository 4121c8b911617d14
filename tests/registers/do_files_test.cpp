#include "registers/do_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "core/chessboard.h"
#include "online/tablebase_cache.h"
#include "platform/files.h"
#include "platform/test_util.h"
#include "platform/ui_host.h"
#include "problems/settings.h"
#include "registers/register_test_support.h"

namespace {

using platform::test::CScratchDir;
using platform::test::ReadText;
using platform::test::WriteText;

TTablebaseMove MakeMove(uint8_t from, uint8_t to, int8_t chCategory, int16_t shDtm) {
    TTablebaseMove move;
    move.m_move = {from, to, 0, 0};
    move.m_chCategory = chCategory;
    move.m_shDtm = shDtm;
    move.m_chDtz = 3;
    return move;
}

TTablebaseAnswer MakeAnswer(int8_t chCategory, int16_t shDtm, std::vector<TTablebaseMove> moves) {
    TTablebaseAnswer answer;
    answer.m_chCategory = chCategory;
    answer.m_shDtm = shDtm;
    answer.m_chDtz = 4;
    answer.m_shMoveCount = int16_t(moves.size());
    answer.m_vMoves = std::move(moves);
    return answer;
}

TChessboard MakeBoard(const char* szFen) {
    TChessboard board;
    EXPECT_TRUE(board.SetFromFEN(szFen, nullptr, nullptr)) << szFen;
    return board;
}

const char* const kRootFen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
const char* const kOtherFen = "4k3/8/8/8/8/8/4P3/3K4 b - - 0 1";

// Each test works in a start directory of its own with the do-file folder in it, on an
// empty answer cache.
class DoFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedSettings = g_Settings;
        platform::SetUiHost(&m_Host);
        m_wsSavedStart = platform::GetStartDirectory();
        platform::SetStartDirectory(m_Dir.Dir());
        platform::CreateDirectories(platform::BuildPath(L"SavedTmpSyzygyData"));
        ClearDoFileEntries();
        g_bDoFilesReadOnly = false;
        m_Root = MakeBoard(kRootFen);
        m_wsPath = GetTablebaseCacheFilePath(m_Root);
    }
    void TearDown() override {
        ClearDoFileEntries();
        g_bDoFilesReadOnly = false;
        platform::SetStartDirectory(m_wsSavedStart);
        g_Settings = m_SavedSettings;
        platform::SetUiHost(nullptr);
    }

    TSettings m_SavedSettings;
    std::wstring m_wsSavedStart;
    CScratchDir m_Dir;
    CRecordingUiHost m_Host;  // the messages shown, as "caption|text"
    TChessboard m_Root;
    std::wstring m_wsPath;
};

TEST_F(DoFiles, AppendedAnswersLoadBackAndAreFoundWithAnyMoveNumber) {
    const TChessboard other = MakeBoard(kOtherFen);
    const TTablebaseAnswer first = MakeAnswer(1, 19, {MakeMove(12, 20, -1, -18), MakeMove(4, 3, 0, TABLEBASE_DTM_NONE)});
    const TTablebaseAnswer second = MakeAnswer(0, TABLEBASE_DTM_NONE, {});
    ASSERT_TRUE(AppendDoFileRecord(MakeTablebaseKey(m_Root), first, m_Root));
    ASSERT_TRUE(AppendDoFileRecord(MakeTablebaseKey(other), second, m_Root));
    EXPECT_EQ(ReadText(m_wsPath), EncodeTablebaseRecord(MakeTablebaseKey(m_Root), first) +
                                      EncodeTablebaseRecord(MakeTablebaseKey(other), second));
    EXPECT_FALSE(FindDoFileEntry(m_Root).has_value());

    ASSERT_TRUE(LoadDoFile(m_Root, true));
    std::optional<TTablebaseAnswer> oFirst = FindDoFileEntry(MakeBoard("4k3/8/8/8/8/8/4P3/4K3 w - - 0 37"));
    ASSERT_TRUE(oFirst.has_value());
    EXPECT_EQ(*oFirst, first);
    std::optional<TTablebaseAnswer> oSecond = FindDoFileEntry(other);
    ASSERT_TRUE(oSecond.has_value());
    EXPECT_EQ(*oSecond, second);
    EXPECT_TRUE(m_Host.m_vMessages.empty());

    ClearDoFileEntries();
    EXPECT_FALSE(FindDoFileEntry(m_Root).has_value());
}

TEST_F(DoFiles, ReadOnlyModeWritesNothing) {
    g_bDoFilesReadOnly = true;
    EXPECT_FALSE(AppendDoFileRecord(MakeTablebaseKey(m_Root), MakeAnswer(1, 3, {}), m_Root));
    EXPECT_FALSE(platform::FileExists(m_wsPath));
    EXPECT_FALSE(LoadDoFile(m_Root, true));  // missing file: false, no message
    EXPECT_TRUE(m_Host.m_vMessages.empty());
}

TEST_F(DoFiles, AnswersThatCannotBeRecordedAreRefused) {
    EXPECT_FALSE(AppendDoFileRecord(MakeTablebaseKey(m_Root), MakeTablebasePlaceholder(), m_Root));
    EXPECT_FALSE(AppendDoFileRecord(MakeTablebaseKey(m_Root), MakeAnswer(1, 3, {MakeMove(5, 5, 0, 1)}), m_Root));
    EXPECT_FALSE(platform::FileExists(m_wsPath));
}

TEST_F(DoFiles, WriteFailureIsReportedOncePerFile) {
    std::filesystem::remove_all(std::filesystem::path(platform::BuildPath(L"SavedTmpSyzygyData")));
    const TTablebaseAnswer answer = MakeAnswer(1, 3, {});
    EXPECT_FALSE(AppendDoFileRecord(MakeTablebaseKey(m_Root), answer, m_Root));
    EXPECT_FALSE(AppendDoFileRecord(MakeTablebaseKey(m_Root), answer, m_Root));
    ASSERT_EQ(m_Host.m_vMessages.size(), 1u);
    EXPECT_EQ(m_Host.m_vMessages[0],
              L"|Error writing do file " + m_wsPath + L"\n\nCurrent directory = " + platform::GetStartDirectory());
    // Another file that fails is reported again.
    const TChessboard other = MakeBoard(kOtherFen);
    EXPECT_FALSE(AppendDoFileRecord(MakeTablebaseKey(m_Root), answer, other));
    EXPECT_EQ(m_Host.m_vMessages.size(), 2u);
}

TEST_F(DoFiles, RepeatedEntriesAreReportedWhenAsked) {
    g_Settings.WarningOnLichessDataRepetition = true;
    const std::string key = MakeTablebaseKey(m_Root);
    ASSERT_TRUE(AppendDoFileRecord(key, MakeAnswer(1, 5, {MakeMove(12, 20, -1, -4)}), m_Root));
    ASSERT_TRUE(LoadDoFile(m_Root, true));
    EXPECT_TRUE(m_Host.m_vMessages.empty());
    ASSERT_TRUE(LoadDoFile(m_Root, true));
    ASSERT_EQ(m_Host.m_vMessages.size(), 1u);
    const std::wstring wsKey(key.begin(), key.end());
    EXPECT_EQ(m_Host.m_vMessages[0], L"Warning|Duplicate entry " + wsKey + L"\nwhile reading file " + m_wsPath +
                                         L"\n\nBoth entries are the same");

    // A different answer later in the file replaces the earlier one and is reported.
    m_Host.m_vMessages.clear();
    const TTablebaseAnswer changed = MakeAnswer(1, 7, {MakeMove(12, 20, -1, -6)});
    ASSERT_TRUE(AppendDoFileRecord(key, changed, m_Root));
    ASSERT_TRUE(LoadDoFile(m_Root, false));
    ASSERT_EQ(m_Host.m_vMessages.size(), 2u);
    EXPECT_NE(m_Host.m_vMessages[1].find(L"\n\nEntries differ"), std::wstring::npos);
    EXPECT_EQ(*FindDoFileEntry(m_Root), changed);

    g_Settings.WarningOnLichessDataRepetition = false;
    m_Host.m_vMessages.clear();
    ASSERT_TRUE(LoadDoFile(m_Root, true));
    EXPECT_TRUE(m_Host.m_vMessages.empty());
}

// A damaged or (validated) invalid record refuses the whole file; the cache stays as it was.
TEST_F(DoFiles, DamagedFilesAreRefusedWithTheirMessage) {
    const std::string key = MakeTablebaseKey(m_Root);
    const std::string good = EncodeTablebaseRecord(key, MakeAnswer(1, 5, {MakeMove(12, 20, -1, -4)}));
    std::string fromIsTo = good;
    fromIsTo[2 + key.size() + 6 + 1] = fromIsTo[2 + key.size() + 6];  // to square = from square
    std::string badCategory = good;
    badCategory[2 + key.size()] = 5;
    std::string badKey = EncodeTablebaseRecord("no_fen_at_all", MakeAnswer(1, 5, {}));
    std::string counts = good;
    counts[1] = 3;  // the two move counts differ: no record of this format
    struct TCase {
        const char* m_szName;
        std::string m_bytes;
        bool m_bValidate;
    };
    const TCase cases[] = {
        {"from equals to", good + fromIsTo, true},
        {"category out of range", badCategory, true},
        {"key is no FEN", badKey, true},
        {"move counts differ", good + counts, false},
    };
    const TChessboard other = MakeBoard(kOtherFen);
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.m_szName);
        ClearDoFileEntries();
        {
            platform::CCriticalSectionScope scope(TablebaseAnswerLock);
            TablebaseAnswerCache.emplace(MakeTablebaseKey(other), MakeAnswer(0, 1, {}));
        }
        m_Host.m_vMessages.clear();
        WriteText(m_wsPath, tc.m_bytes);
        EXPECT_FALSE(LoadDoFile(m_Root, tc.m_bValidate));
        ASSERT_EQ(m_Host.m_vMessages.size(), 1u);
        EXPECT_EQ(m_Host.m_vMessages[0], L"Error|Error reading file " + m_wsPath);
        EXPECT_FALSE(FindDoFileEntry(m_Root).has_value());
        EXPECT_TRUE(FindDoFileEntry(other).has_value());
    }
    // Without validation the values are taken as they are.
    WriteText(m_wsPath, good + fromIsTo);
    EXPECT_TRUE(LoadDoFile(m_Root, false));
    // A record torn off at the end is ignored.
    WriteText(m_wsPath, good + good.substr(0, 9));
    m_Host.m_vMessages.clear();
    EXPECT_TRUE(LoadDoFile(m_Root, true));
    EXPECT_TRUE(m_Host.m_vMessages.empty());
}

// Search threads look answers up while answers are appended and files loaded.
class DoFilesConcurrency : public DoFiles {};

TEST_F(DoFilesConcurrency, LookupsAppendsAndLoads) {
    const TChessboard other = MakeBoard(kOtherFen);
    std::atomic<bool> bStop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (!bStop) (void)FindDoFileEntry(m_Root), (void)FindDoFileEntry(other);
        });
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(AppendDoFileRecord(MakeTablebaseKey(i % 2 ? m_Root : other), MakeAnswer(1, int16_t(i), {}), m_Root));
        ASSERT_TRUE(LoadDoFile(m_Root, false));
    }
    bStop = true;
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(FindDoFileEntry(m_Root)->m_shDtm, 49);
}

}  // namespace
