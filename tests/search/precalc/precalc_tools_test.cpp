// What the main window shows of the precalculated data: the stored result of the shown
// position, the memory status, the position information and the walk through a type.
#include "registers/global/precalc_test_support.h"

#include "core/chessboard.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "search/precalc/precalc_generation.h"
#include "search/precalc/precalc_tools.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace precalc_test;

// Records messages and every status text; answers questions with a fixed answer.
class CRecordingHost : public platform::CConsoleUiHost {
public:
    std::vector<std::wstring> m_messages;
    std::vector<std::wstring> m_statuses;
    void ShowMessage(std::wstring_view text, std::wstring_view, platform::UiIcon) override { m_messages.emplace_back(text); }
    platform::UiAnswer AskQuestion(std::wstring_view, std::wstring_view, platform::UiButtons,
                                   platform::UiAnswer defaultAnswer) override
    {
        return defaultAnswer;
    }
    void SetStatusText(std::wstring_view text) override
    {
        m_statuses.emplace_back(text);
        platform::CConsoleUiHost::SetStatusText(text);
    }
};

class PrecalcToolsTest : public CPrecalcTest {
protected:
    void SetUp() override
    {
        CPrecalcTest::SetUp();
        g_Settings.UseDataPackedForRandomAccess = 0;
        g_Settings.LanguageId = 1;
        platform::SetUiHost(&m_host);
    }
    void TearDown() override
    {
        platform::SetUiHost(nullptr);
        CPrecalcTest::TearDown();
    }
    void Generate(const std::string& sType)
    {
        ASSERT_EQ(GeneratePlainTypeForTest(sType, 4), 1);
        m_pCache->UnloadRegisters(false);
    }
    static TChessboard Board(const char* szPlacement, std::uint16_t nPlies = 31)
    {
        TChessboard board;
        EXPECT_TRUE(board.SetFromFEN(szPlacement, nullptr, nullptr));
        board.InitFromSquaresNoThrow(true);
        board.pliesLeft = nPlies;
        return board;
    }
    CRecordingHost m_host;
};

TEST_F(PrecalcToolsTest, ShownPositionResultTexts)
{
    Generate("R");
    Generate("B");
    struct TCase {
        const char* m_szPlacement;
        const wchar_t* m_wszStatus;
    };
    const TCase cases[] = {
        {"k7/8/1K6/8/8/8/8/7R", L"2+1  DB: #1"},                      // Rh8 mates
        {"8/8/8/3k4/8/8/8/R3K3", L"2+1"},                             // castling right left: no result
        {"8/8/8/3k4/8/8/8/3BK3", L"2+1  DB: No checkmate in this position"},
        {"7k/8/8/8/8/8/8/K6R", L"2+1"},                                // Black in check with White to move
        {"8/8/8/3k4/8/8/8/2Q1K3", L"2+1"},                            // no data for the type
        {"8/8/8/3k4/8/8/8/4K3", L"1+1"},                              // no men besides the kings
    };
    for (const TCase& c : cases) {
        m_host.m_statuses.clear();
        TChessboard board = Board(c.m_szPlacement);
        ReadPrecalculatedResultForPosition(board);
        ASSERT_FALSE(m_host.m_statuses.empty()) << c.m_szPlacement;
        EXPECT_EQ(m_host.m_statuses.back(), c.m_wszStatus) << c.m_szPlacement;
    }
    // The black king in check: the reading text never appears.
    m_host.m_statuses.clear();
    TChessboard checked = Board("7k/8/8/8/8/8/8/K6R");
    ReadPrecalculatedResultForPosition(checked);
    EXPECT_EQ(m_host.m_statuses, std::vector<std::wstring>{L"2+1"});
    // A covered position carries the mark; one of a type without data loses it.
    TChessboard covered = Board("k7/8/1K6/8/8/8/8/7R");
    ReadPrecalculatedResultForPosition(covered);
    EXPECT_NE(covered.selectionFlags & kSelectionPrecalcCovered, 0);
    TChessboard uncovered = Board("8/8/8/3k4/8/8/8/2Q1K3");
    uncovered.selectionFlags = kSelectionPrecalcCovered;
    ReadPrecalculatedResultForPosition(uncovered);
    EXPECT_EQ(uncovered.selectionFlags & kSelectionPrecalcCovered, 0);
}

TEST_F(PrecalcToolsTest, LongestKnownRookMateIsShownInMoves)
{
    Generate("R");
    // K+R v K: the longest mate is 16 moves; the status shows the moves of the stored result.
    TGlobalRegister reg(GetTypeCodeFromName("R"));
    ASSERT_TRUE(reg.Load(false, true));
    std::set<std::uint64_t> indexes;
    ASSERT_EQ(reg.FindMaxMateIndexes(indexes, 1, false), 16);
    TChessboard board;
    ASSERT_TRUE((reg.SetUpPositionFromIndex<0, 0>(*indexes.begin(), board)));
    board.pliesLeft = 31;
    ReadPrecalculatedResultForPosition(board);
    EXPECT_EQ(m_host.m_statuses.back(), L"2+1  DB: #16");
    EXPECT_EQ(GetGlobalRegisterResultForBoard(board), 31);
}

TEST_F(PrecalcToolsTest, StatusBoxListsLoadedTypesUsersAndTypesWithoutData)
{
    Generate("R");
    TChessboard rook = Board("8/8/8/3k4/8/8/8/R3K3");
    TChessboard queen = Board("8/8/8/3k4/8/8/8/Q3K3");
    TGlobalRegister* pRook = GetGlobalRegisterForPosition(nullptr, rook);
    ASSERT_NE(pRook, nullptr);
    EXPECT_EQ(GetGlobalRegisterForPosition(nullptr, queen), nullptr);
    std::wstring text = FormatGlobalRegisterStatus();
    EXPECT_EQ(text.rfind(L"Current size of global register in memory: 0 MB\n\nDetails:\n", 0), 0u) << text;
    EXPECT_NE(text.find(L"\nR 0 MB AllocCount=1\n"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Q - unavailable/redundant/not enough memory\n"), std::wstring::npos) << text;
    MarkGlobalRegisterUsed(nullptr, pRook, false);
    text = FormatGlobalRegisterStatus();
    EXPECT_NE(text.find(L"\nR 0 MB LastAccess 0 sec(s). ago\n"), std::wstring::npos) << text;
    ShowGlobalRegisterStatus();
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0], text);
}

TEST_F(PrecalcToolsTest, PositionInformationStepAndPaste)
{
    Generate("R");
    TGlobalRegister reg(GetTypeCodeFromName("R"));
    ASSERT_TRUE(reg.Load(false, true));
    TChessboard board = Board("k7/8/1K6/8/8/8/8/7R");
    ShowPositionInformation(board);
    EXPECT_EQ(m_host.m_statuses.back(),
              L"#1 (index of this position: " + std::to_wstring(reg.GetPieceTypeIndex(board)) + L")");

    TChessboard blackToMove = Board("k7/8/1K6/8/8/8/8/7R", 30);
    ShowPositionInformation(blackToMove);
    EXPECT_EQ(m_host.m_messages.back(), L"No information about positions before Black's move");
    TChessboard noData = Board("8/8/8/3k4/8/8/8/Q3K3");
    ShowPositionInformation(noData);
    EXPECT_EQ(m_host.m_messages.back(), L"No information about positions of this type");

    // Stepping from index 0 backward and from the last index forward tries nothing.
    const std::uint64_t nLast = reg.GetPositionCount() - 1;
    TChessboard last = FindBoardOfType(reg, 1);
    for (std::uint64_t i = nLast; i > 0; --i) {
        TChessboard candidate;
        if (reg.SetUpPositionFromIndex<0, 0>(i, candidate) && candidate.InitFromSquaresNoThrow(true)) {
            last = candidate;
            last.pliesLeft = 31;
            break;
        }
    }
    const std::uint64_t nLastValid = reg.GetPieceTypeIndex(last);
    TChessboard before = last;
    EXPECT_FALSE(StepPositionOfType(last, +1)) << nLastValid;
    if (nLastValid == nLast) {
        EXPECT_EQ(std::memcmp(before.squares, last.squares, 64), 0);
    }
    // Forward from a position finds the next index that names a placement.
    TChessboard walk = Board("k7/8/1K6/8/8/8/8/7R");
    const std::uint64_t nFrom = reg.GetPieceTypeIndex(walk);
    ASSERT_TRUE(StepPositionOfType(walk, +1));
    std::uint64_t nExpected = nFrom + 1;
    for (TChessboard probe; !reg.SetUpPositionFromIndex<0, 0>(nExpected, probe); probe = TChessboard()) {
        ++nExpected;
    }
    EXPECT_EQ(reg.GetPieceTypeIndex(walk), nExpected);
    ASSERT_TRUE(StepPositionOfType(walk, -1));
    EXPECT_EQ(reg.GetPieceTypeIndex(walk), nFrom);

    // Paste by index: digits with blanks around are taken, anything else is refused.
    TChessboard pasted = Board("k7/8/1K6/8/8/8/8/7R");
    PastePositionOfTypeByIndex(pasted, L"  " + std::to_wstring(nExpected) + L"\n");
    EXPECT_EQ(reg.GetPieceTypeIndex(pasted), nExpected);
    const std::size_t nMessages = m_host.m_messages.size();
    for (const wchar_t* wszText : {L"12 34", L"", L"   ", L"-5", L"12a"}) {
        TChessboard unchanged = Board("k7/8/1K6/8/8/8/8/7R");
        PastePositionOfTypeByIndex(unchanged, wszText);
        EXPECT_EQ(m_host.m_messages.back(), L"Expected a integer number") << wszText;
        EXPECT_EQ(reg.GetPieceTypeIndex(unchanged), nFrom);
    }
    PastePositionOfTypeByIndex(pasted, L"99999999999999999999999");
    EXPECT_EQ(m_host.m_messages.back(), L"The number is too large");
    EXPECT_EQ(m_host.m_messages.size(), nMessages + 6);
}

}  // namespace

namespace {

TEST_F(PrecalcToolsTest, LongestMateBrowsingWalksTheSetAndOffersARestart)
{
    Generate("R");
    class CAnsweringHost : public CRecordingHost {
    public:
        platform::UiAnswer m_answer = platform::UiAnswer::Yes;
        int m_nQuestions = 0;
        platform::UiAnswer AskQuestion(std::wstring_view text, std::wstring_view, platform::UiButtons,
                                       platform::UiAnswer) override
        {
            EXPECT_EQ(text, L"No more such positions. Restart search from beginning?");
            ++m_nQuestions;
            return m_answer;
        }
    } host;
    platform::SetUiHost(&host);
    TChessboard shown = Board("8/8/8/3k4/8/8/8/R3K3");
    // Backward before any forward step does nothing.
    ShowMaxMatePositionOfType(shown, false);
    EXPECT_TRUE(host.m_statuses.empty());
    TGlobalRegister reg(GetTypeCodeFromName("R"));
    ASSERT_TRUE(reg.Load(false, true));
    std::set<std::uint64_t> all;
    ASSERT_EQ(reg.FindMaxMateIndexes(all, 2048, false), 16);
    const std::size_t n = all.size();
    ASSERT_GE(n, 2u);
    const std::wstring sCount = L"/" + std::to_wstring(n) + L")";
    ShowMaxMatePositionOfType(shown, true);
    EXPECT_EQ(host.m_statuses.back(), L"#16 (1" + sCount);
    EXPECT_EQ(reg.GetPieceTypeIndex(shown), *all.begin());
    ShowMaxMatePositionOfType(shown, true);
    EXPECT_EQ(host.m_statuses.back(), L"#16 (2" + sCount);
    ShowMaxMatePositionOfType(shown, false);
    EXPECT_EQ(host.m_statuses.back(), L"#16 (1" + sCount);
    EXPECT_EQ(reg.GetPieceTypeIndex(shown), *all.begin());
    for (std::size_t i = 1; i < n; ++i) {
        ShowMaxMatePositionOfType(shown, true);
    }
    EXPECT_EQ(host.m_nQuestions, 0);
    EXPECT_EQ(host.m_statuses.back(), L"#16 (" + std::to_wstring(n) + sCount);
    EXPECT_EQ(reg.GetPieceTypeIndex(shown), *all.rbegin());
    // Past the last position: the restart question, and a restart begins at ordinal 1.
    ShowMaxMatePositionOfType(shown, true);
    EXPECT_EQ(host.m_nQuestions, 1);
    EXPECT_EQ(host.m_statuses.back(), L"#16 (1" + sCount);
    // A position that is not the starting position of its problem is refused.
    TChessboard child = shown;
    child.parent = &shown;
    ShowMaxMatePositionOfType(child, true);
    EXPECT_EQ(host.m_messages.back(), L"This functionality is available only at the starting position of a problem.");
    platform::SetUiHost(&m_host);
}

}  // namespace
